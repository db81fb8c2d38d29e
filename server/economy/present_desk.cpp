/*
 * Moves a present's money in two steps: send takes it from the sender into a ledger account of the
 * mail's own, and accept pays it from there to the recipient. Each step changes the mail and the
 * ledger in one transaction, and a return before commit undoes both.
 */
#include "server/economy/present_desk.h"

namespace pelora::server {

const char* presentStatusName(PresentStatus status) {
    switch (status) {
        case PresentStatus::Done:
            return "done";
        case PresentStatus::UnknownNickname:
            return "no such nickname";
        case PresentStatus::ToSelf:
            return "a present to oneself";
        case PresentStatus::BadKind:
            return "unknown kind";
        case PresentStatus::BadAmount:
            return "amount not whole steps of the minimum";
        case PresentStatus::NotEnoughMoney:
            return "amount above the money";
        case PresentStatus::Overflow:
            return "balance out of range";
        case PresentStatus::NotYourMail:
            return "not a waiting mail of the player";
    }
    return "unknown";
}

SentPresent PresentDesk::send(const Account& sender, std::string_view nickname, std::int32_t kind,
                              std::int64_t amount) {
    SentPresent sent;
    // Set first so that a refusal reports the sender's money as it was passed in.
    sent.senderMoney = sender.money;
    const std::int64_t step = settings_.presentMinimum;
    if (kind != kPresentKindMoney) {
        sent.status = PresentStatus::BadKind;
        return sent;
    }
    // With a step of 10,000,000, 20,000,000 passes, while 25,000,000 leaves 5,000,000 over and is
    // refused. The step > 0 test avoids a division by zero when the minimum is 0; any positive
    // amount then passes.
    if (amount <= 0 || amount < step || (step > 0 && amount % step != 0)) {
        sent.status = PresentStatus::BadAmount;
        return sent;
    }
    Transaction open = store_.transaction();
    const auto recipient = store_.findByNickname(nickname);
    if (!recipient) {
        sent.status = PresentStatus::UnknownNickname;
        return sent;
    }
    if (recipient->userId == sender.userId) {
        sent.status = PresentStatus::ToSelf;
        return sent;
    }
    // The mail is posted before the payment because its id names the ledger account that receives
    // the money.
    const std::int32_t mailId =
        store_.mail().post(open, {recipient->userId, sender.userId, kind, amount, sender.nickname});
    const auto paid =
        store_.ledger().transfer(open, {LedgerAccount::player(sender.userId, BalanceKind::Money),
                                        LedgerAccount::mail(mailId), amount, "present sent"});
    if (!paid.done()) {
        sent.status = PresentStatus::NotEnoughMoney;
        return sent;  // the mail goes with the rolled-back transaction
    }
    open.commit();
    sent.mailId = mailId;
    sent.recipientId = recipient->userId;
    sent.senderMoney = paid.fromAfter;
    return sent;
}

AcceptedPresent PresentDesk::accept(std::uint32_t userId, std::int32_t mailId) {
    AcceptedPresent accepted;
    Transaction open = store_.transaction();
    const auto mail = store_.mail().find(mailId);
    // The waiting test keeps an accepted mail from being paid twice. Unknown, foreign and already
    // accepted mails all get the same status.
    if (!mail || mail->recipientId != userId || !mail->waiting) {
        accepted.status = PresentStatus::NotYourMail;
        return accepted;
    }
    const auto paid = store_.ledger().transfer(
        open, {LedgerAccount::mail(mailId), LedgerAccount::player(userId, BalanceKind::Money),
               mail->amount, "present accepted"});
    if (!paid.done()) {
        accepted.status = PresentStatus::Overflow;
        return accepted;
    }
    // Runs after the payment, so a failure here must leave without commit, which takes the
    // transfer back.
    if (!store_.mail().markAccepted(open, mailId)) {
        accepted.status = PresentStatus::NotYourMail;
        return accepted;
    }
    open.commit();
    accepted.amount = mail->amount;
    accepted.money = paid.toAfter;
    return accepted;
}

}  // namespace pelora::server
