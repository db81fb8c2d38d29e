/*
 * Runs a store purchase from offer to credit. offerIfShort records an offer and notifies the
 * client, onPayloadCheck marks it checked, and onFinish has credit test the signed record against
 * it and pay. The steps share offers_, and the order must hold, since an unchecked offer is
 * refused. The ledger and the receipts are touched only in credit.
 */
#include "server/economy/store_service.h"

#include <array>

#include "engine/base/log.h"
#include "net/messages/account_messages.h"
#include "net/messages/result_codes.h"
#include "net/messages/store_receipt.h"
#include "rules/shop_items.h"
#include "server/economy/economy_request.h"
#include "server/session/reply.h"

namespace pelora::server {

// A key that fromHex does not accept leaves verifier_ empty, which turns offers off and makes
// credit refuse.
StoreService::StoreService(const ServerConfig& config, AccountStore& store,
                           ServerCounters& counters, RandomSource& random)
    : config_(config),
      store_(store),
      counters_(counters),
      random_(random),
      verifier_(StoreSignatureVerifier::fromHex(config.inAppPublicKey)),
      offers_(config.economy.storeOfferCapacity) {}

std::span<const ServiceRoute<StoreService>> StoreService::routes() {
    static constexpr ServiceRoute<StoreService> kRoutes[] = {
        route<&StoreService::onPayloadCheck>(Phase::LoggedIn),
        route<&StoreService::onFinish>(Phase::LoggedIn),
    };
    return kRoutes;
}

void StoreService::offerIfShort(Session& session, const Account& account) {
    const std::int64_t pack = config_.economy.storeCashPack;
    // The counter must already include the query being answered: the first gives 1 and no offer,
    // the second gives 2 and may bring one.
    const bool pressedCash = session.state().cashQueries > 1;
    if (!enabled() || pack <= 0 || !pressedCash ||
        account.cash >= shopItemPrice(kShopPremiumItem, config_.edition)) {
        return;
    }
    // The 16 random bytes become 32 hex characters, which serve as the key of the offer.
    std::array<std::uint8_t, 16> nonce{};
    random_.fill(nonce);
    const std::string payload =
        hexOf(std::string_view(reinterpret_cast<const char*>(nonce.data()), nonce.size()));
    const std::string itemName = "cash_" + std::to_string(pack);
    // The offer is stored before the client hears of it, so its payload can be found when it comes
    // back.
    if (!offers_.add(payload, {account.userId, pack, itemName, false})) {
        noteRefused(session, counters_, "store offer", "too many offers open");
        return;
    }
    engine::log("session %llu: store purchase of %s offered to user %u",
                static_cast<unsigned long long>(session.id()), itemName.c_str(), account.userId);
    reply(session, InAppBuyNotice{payload, itemName}.packet(), counters_);
}

void StoreService::onPayloadCheck(Session& session, const InAppPayloadCheckRequest& request) {
    const auto account = askingAccount(store_, session);
    if (!account) {
        return;
    }
    StoreOffer* offer = offers_.find(request.payload, account->userId);
    if (offer == nullptr) {
        noteRefused(session, counters_, "store payload check", "not an offer to this account");
        reply(session, InAppPayloadCheckReply{result::kPayloadRefused}.packet(), counters_);
        return;
    }
    // The offer stays in the table, since credit looks it up again by the receipt's payload.
    offer->checked = true;
    reply(session, InAppPayloadCheckReply{result::kOk}.packet(), counters_);
}

// Checks run from the signature inwards: the record is not parsed until its signature verifies,
// and the offer is looked up by the payload that the signed record names. cashAfter is written on
// success alone.
const char* StoreService::credit(const Account& account, const InAppFinishRequest& request,
                                 std::int64_t& cashAfter) {
    if (!verifier_ || !verifier_->verify(request.first, request.second)) {
        return "the signature does not verify";
    }
    const auto receipt = store_receipt::parse(request.first);
    if (!receipt) {
        return "the purchase record does not read";
    }
    // An early answer for a repeated order, before a transaction is opened. The claim below
    // decides, as it is made in the same transaction as the payment.
    if (store_.receipts().isCredited(receipt->orderId)) {
        return "the order was credited before";
    }
    const StoreOffer* offer = offers_.find(receipt->payload, account.userId);
    // The item name must match too, so a signed record for another item cannot use this offer. The
    // amount paid comes from the offer, not from the record.
    if (offer == nullptr || !offer->checked || offer->itemName != receipt->itemName) {
        return "not a checked offer to this account";
    }
    Transaction open = store_.transaction();
    if (!store_.receipts().claim(open, receipt->orderId, account.userId, offer->cash)) {
        return "the order was credited before";
    }
    const auto paid =
        store_.ledger().transfer(open, {LedgerAccount::house(BalanceKind::Cash),
                                        LedgerAccount::player(account.userId, BalanceKind::Cash),
                                        offer->cash, kStorePurchaseReason});
    // Returning before the commit gives up the claim as well, so a failed payment does not leave
    // the order marked as credited.
    if (!paid.done()) {
        return transferStatusName(paid.status);
    }
    open.commit();
    // The offer is removed once the cash is committed, so a refused receipt leaves it open for a
    // later good one. It also ends the life of what offer points to, which must not be used after
    // this.
    offers_.take(receipt->payload, account.userId);
    cashAfter = paid.toAfter;
    return nullptr;
}

// The record and its signature stay out of the log: they vouch for a purchase.
void StoreService::onFinish(Session& session, const InAppFinishRequest& request) {
    const auto account = askingAccount(store_, session);
    if (!account) {
        return;
    }
    std::int64_t cash = 0;
    // A null pointer means success here, so the branch is the refusal and cash is valid only past
    // it.
    if (const char* why = credit(*account, request, cash)) {
        noteRefused(session, counters_, "store purchase", why);
        reply(session, BuyResultReply{result::kBuyFailed}.packet(), counters_);
        return;
    }
    noteDone(counters_);
    engine::log("session %llu: store purchase credited to user %u, cash now %lld",
                static_cast<unsigned long long>(session.id()), account->userId,
                static_cast<long long>(cash));
    reply(session, CashReply{cash}.packet(), counters_);
    reply(session, BuyResultReply{result::kOk}.packet(), counters_);
}

}  // namespace pelora::server
