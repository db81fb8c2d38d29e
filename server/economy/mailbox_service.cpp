/*
 * Answers mail list queries and present acceptances, and pushes the list to a recipient who is on.
 * Queries and pushes both build it through mailListOf, which reads the store each time. The
 * handlers go through askingAccount first and send no reply when it yields no account; moving the
 * money is left to the present desk, whose status picks the reply.
 */
#include "server/economy/mailbox_service.h"

#include "engine/base/log.h"
#include "net/messages/field_limits.h"
#include "net/messages/result_codes.h"
#include "server/economy/economy_request.h"
#include "server/session/reply.h"

namespace pelora::server {

namespace {

// int32 mail id, int32 kind, int64 amount, the text and its 0 byte.
std::size_t recordBytes(const Mail& mail) {
    // A text of 5 bytes makes a record of 4 + 4 + 8 + 5 + 1 = 22 bytes.
    return 4 + 4 + 8 + mail.text.size() + 1;
}

}  // namespace

std::span<const ServiceRoute<MailboxService>> MailboxService::routes() {
    static constexpr ServiceRoute<MailboxService> kRoutes[] = {
        route<&MailboxService::onMailListQuery>(Phase::LoggedIn),
        route<&MailboxService::onAcceptPresent>(Phase::LoggedIn),
    };
    return kRoutes;
}

MailList MailboxService::mailListOf(std::uint32_t userId) {
    const std::size_t most = std::min(settings_.mailListLength, limits::kMailRecords);
    MailList list;
    std::size_t bytes = 0;
    for (const Mail& mail : store_.mail().waitingFor(userId, most)) {
        const std::size_t more = recordBytes(mail);
        // Stops at the first mail that does not fit instead of skipping it, so the list stays an
        // unbroken run from the first waiting mail.
        if (mail.text.size() > limits::kMailText || bytes + more > limits::kFramePayload) {
            break;
        }
        bytes += more;
        list.mails.push_back({mail.mailId, mail.kind, mail.amount, mail.text});
    }
    return list;
}

void MailboxService::deliverTo(std::uint32_t userId) {
    // Calling an empty std::function would throw, so without a finder nothing is pushed.
    if (!findSession_) {
        return;
    }
    if (const auto session = findSession_(userId)) {
        reply(*session, mailListOf(userId).packet(), counters_);
    }
}

void MailboxService::onMailListQuery(Session& session, const MailListQuery&) {
    if (const auto account = askingAccount(store_, session)) {
        reply(session, mailListOf(account->userId).packet(), counters_);
    }
}

// A refusal names the mail id it was asked about, as the client reads it; an accepted present
// is followed by the player's new money.
void MailboxService::onAcceptPresent(Session& session, const AcceptPresentRequest& request) {
    const auto account = askingAccount(store_, session);
    if (!account) {
        return;
    }
    // The user id comes from the session's account and not from the request, so the desk can turn
    // down a mail id that belongs to another player.
    const AcceptedPresent accepted = presents_.accept(account->userId, request.mailId);
    if (accepted.status != PresentStatus::Done) {
        noteRefused(session, counters_, "accept present", presentStatusName(accepted.status));
        reply(session, AcceptPresentReply{result::kAcceptPresentFailed, request.mailId}.packet(),
              counters_);
        return;
    }
    noteDone(counters_);
    engine::log("session %llu: user %u accepted mail %d (%lld)",
                static_cast<unsigned long long>(session.id()), account->userId, request.mailId,
                static_cast<long long>(accepted.amount));
    reply(session, AcceptPresentReply{result::kOk, request.mailId}.packet(), counters_);
    reply(session, UserMoney{result::kOk, accepted.money}.packet(), counters_);
}

}  // namespace pelora::server
