/*
 * Turns a logged-in player's present request into one call to PresentDesk and then into packets.
 * The sender is looked up first, the desk decides and moves the money, and replies go out after
 * its verdict. A refusal costs one result packet; a success sends the result, then the sender's
 * balance, then refreshes the recipient's mailbox.
 */
#include "server/economy/present_service.h"

#include "engine/base/log.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/result_codes.h"
#include "server/economy/economy_request.h"
#include "server/session/reply.h"

namespace pelora::server {

std::span<const ServiceRoute<PresentService>> PresentService::routes() {
    static constexpr ServiceRoute<PresentService> kRoutes[] = {
        route<&PresentService::onSendPresent>(Phase::LoggedIn),
    };
    return kRoutes;
}

void PresentService::onSendPresent(Session& session, const SendPresentRequest& request) {
    const auto sender = askingAccount(store_, session);
    if (!sender) {
        return;
    }
    const SentPresent sent =
        presents_.send(*sender, request.nickname, request.kind, request.amount);
    if (sent.status != PresentStatus::Done) {
        noteRefused(session, counters_, "present", presentStatusName(sent.status));
        // An unknown nickname has its own code; the other refusals share one, and the precise
        // reason goes to noteRefused instead of the client.
        const std::uint8_t code = sent.status == PresentStatus::UnknownNickname
                                      ? result::kPresentUserNotFound
                                      : result::kPresentFailed;
        reply(session, SendPresentReply{code}.packet(), counters_);
        return;
    }
    noteDone(counters_);
    engine::log("session %llu: user %u sent %lld to user %u (mail %d)",
                static_cast<unsigned long long>(session.id()), sender->userId,
                static_cast<long long>(request.amount), sent.recipientId, sent.mailId);
    reply(session, SendPresentReply{result::kOk}.packet(), counters_);
    reply(session, UserMoney{result::kOk, sent.senderMoney}.packet(), counters_);
    // Comes after the desk has returned Done, so the mail is already stored when the recipient's
    // list is built.
    mailbox_.deliverTo(sent.recipientId);
}

}  // namespace pelora::server
