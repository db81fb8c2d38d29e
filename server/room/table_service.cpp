#include "server/room/table_service.h"

#include <boost/asio/post.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "server/room/dealt_tables.h"
#include "server/room/holdem_seat_cast.h"

namespace pelora::server {

namespace asio = boost::asio;

namespace {

// Bots have ids no account gets (accounts count up from 1; the demo players start at
// 0xFFF00000).
constexpr std::uint32_t kFirstBotId = 0xFFE00000u;

bool isBot(std::uint32_t userId) {
    return userId >= kFirstBotId && userId < 0xFFF00000u;
}

}  // namespace

struct TableService::Table {
    Table(std::uint32_t id, BalanceKind kind, const holdem::HoldemSettings& holdem,
          const Clock& clock, asio::io_context& io)
        : roomId(id), currency(kind), game(holdem, clock), timer(io), botTimer(io) {
        thinkTimers.reserve(kHoldemSeatCount);
        for (int seat = 0; seat < kHoldemSeatCount; ++seat) {
            thinkTimers.emplace_back(io);
        }
    }

    std::uint32_t roomId;
    BalanceKind currency;
    holdem::HoldemGame game;
    asio::steady_timer timer;
    asio::steady_timer botTimer;
    bool botTimerArmed = false;
    std::vector<asio::steady_timer> thinkTimers;  // one per seat
    // The user the engine seats in each seat (0: none), as the room knows them.
    std::array<std::uint32_t, kHoldemSeatCount> dealtUser{};
    std::array<std::optional<bots::HoldemBot>, kHoldemSeatCount> bots;
    std::array<bool, kHoldemSeatCount> botLeaving{};
    int depth = 0;  // feeds under way (an outbox may lead to more events)
    bool closed = false;

    void cancelTimers() {
        timer.cancel();
        botTimer.cancel();
        for (auto& think : thinkTimers) {
            think.cancel();
        }
    }
};

TableService::TableService(const TableSettings& settings, int edition, AccountStore& store,
                           ServerCounters& counters, const Clock& clock, RandomSource& random,
                           asio::io_context& io)
    : settings_(settings),
      edition_(edition),
      store_(store),
      counters_(counters),
      clock_(clock),
      random_(random),
      io_(io),
      nextBotId_(kFirstBotId) {}

TableService::~TableService() = default;

std::span<const ServiceRoute<TableService>> TableService::routes() {
    static constexpr ServiceRoute<TableService> kRoutes[] = {
        route<&TableService::onBet>(Phase::AtTable),
        route<&TableService::onShowCard>(Phase::AtTable),
    };
    return kRoutes;
}

void TableService::stop() {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    for (auto& [id, table] : tables_) {
        table->cancelTimers();
        refundOnStop(*table);
        // Nothing more happens at the table: the sessions closing after this are not dealt with.
        table->closed = true;
    }
}

// A hand cut off by the server's stop is void: every seat gets back its stack and what it put
// in during the hand, so no chip stays behind in the table's account (a player would otherwise
// lose his whole buy-in to a restart).
void TableService::refundOnStop(Table& table) {
    std::vector<Transfer> refunds;
    for (int seat = 0; seat < table.game.seatCount(); ++seat) {
        const holdem::SeatView view = table.game.seat(seat);
        const std::int64_t owed = view.stack + view.contributed;
        if (view.userId == 0 || owed <= 0) {
            continue;
        }
        refunds.push_back({LedgerAccount::tablePot(table.roomId, table.currency),
                           accountOf(table, games::ChipAccount::player(view.userId)), owed,
                           "holdem stop refund"});
    }
    if (!refunds.empty() && !store_.ledger().transferAll(refunds).done()) {
        engine::log(
            "table %u: the refunds at the stop were refused; the chips stay in its "
            "account",
            table.roomId);
    }
}

// --- the lobby's side ------------------------------------------------------------------------

bool TableService::deals(const Room& room) const {
    // The tournament channels have dealers of their own.
    return settings_.holdemDealer && room.terms().gameKind == kGameHoldem &&
           !room.terms().permanent && room.terms().channel <= kChannelMoney;
}

void TableService::seated(Room& room, int seat) {
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    if (!player) {
        return;
    }
    auto [found, made] = tables_.try_emplace(room.id());
    if (made) {
        holdem::HoldemSettings holdem = settings_.holdem;
        holdem.gameKind = kGameHoldem;
        holdem.edition = edition_;
        holdem.stakeIndex = room.terms().stakeIndex;
        holdem.seatCount = room.terms().maxPlayers;
        const BalanceKind currency =
            room.terms().channel == kChannelSilver ? BalanceKind::Silver : BalanceKind::Money;
        holdem.extras = settings_.extras;
        // The pools keep game money: a silver table neither feeds nor wins them.
        holdem.extras.jackpot.enabled =
            settings_.extras.jackpot.enabled && currency == BalanceKind::Money;
        found->second = std::make_unique<Table>(room.id(), currency, holdem, clock_, io_);
    }
    Table& table = *found->second;
    table.dealtUser[static_cast<std::size_t>(seat)] = player->userId;
    feed(table, holdem::SitDown{.seat = seat,
                                .userId = player->userId,
                                .nickname = player->nickname,
                                .stack = player->money});
}

void TableService::leaving(Room& room, int seat, bool asked) {
    if (Table* table = find(room.id())) {
        if (asked) {
            feed(*table, holdem::Leave{seat});
        } else {
            feed(*table, holdem::Disconnect{seat});
        }
    }
}

void TableService::closed(std::uint32_t roomId) {
    closeTable(tables_, io_, roomId);
}

// --- requests from the seats -----------------------------------------------------------------

TableService::Table* TableService::find(std::uint32_t roomId) {
    return findOpenTable(tables_, roomId);
}

// The sender's own seat, whatever seat the request names: the engine refuses a request that
// names another.
TableService::Table* TableService::tableOf(Session& session, int& seat) {
    return senderTable(tables_, seats_, session, seat);
}

void TableService::onBet(Session& session, const HoldemBetRequest& request) {
    int seat = 0;
    if (Table* table = tableOf(session, seat)) {
        feed(*table, holdem::Act{seat, request});
    } else if (others_ != nullptr) {
        others_->bet(session, request);
    }
}

void TableService::onShowCard(Session& session, const HoldemShowCardRequest&) {
    int seat = 0;
    if (Table* table = tableOf(session, seat)) {
        feed(*table, holdem::ShowCards{seat});
    } else if (others_ != nullptr) {
        others_->showCards(session);
    }
}

// --- one event through the engine -----------------------------------------------------------

void TableService::feed(Table& table, const holdem::Event& event) {
    if (table.closed) {
        return;
    }
    ++table.depth;
    const std::int64_t handsBefore = table.game.handsPlayed();
    games::Outbox out = table.game.on(event, random_);
    for (const std::string& line : out.logLines) {
        engine::log("table %u: %s", table.roomId, line.c_str());
    }
    if (out.wasRefused()) {
        counters_.tableEventsRefused.fetch_add(1, std::memory_order_relaxed);
    }
    const bool posted = post(table, out);
    if (const auto* sit = std::get_if<holdem::SitDown>(&event); !posted && sit != nullptr) {
        // The buy-in did not go through: the seat is given up again, and its cash-out (of
        // chips that never arrived) is not paid.
        const games::Outbox undo = table.game.on(holdem::Leave{sit->seat}, random_);
        deliver(table, undo);
    } else {
        // Any other refusal leaves the chips in the table's account (logged); the table still
        // hears what the dealer did.
        deliver(table, out);
    }
    if (out.nextTimer) {
        arm(table, *out.nextTimer);
    }
    if (const auto claim = table.game.takeJackpotClaim()) {
        payJackpot(table, *claim);
    }
    const std::int64_t settled = table.game.handsPlayed() - handsBefore;
    handsPlayed_ += settled;
    counters_.handsSettled.fetch_add(static_cast<std::uint64_t>(settled),
                                     std::memory_order_relaxed);
    handBackFreedSeats(table);
    --table.depth;
    if (table.depth == 0) {
        tidy(table);
    }
}

// The pool is read here, just before the engine books the prize, on the one thread that moves
// it: the share cannot overdraw it.
void TableService::payJackpot(Table& table, const holdem::JackpotClaim& claim) {
    const std::int64_t pool =
        store_.ledger().balance(LedgerAccount::jackpot(kGameHoldem)).value_or(0);
    const std::int64_t prize =
        pool / 1000 * claim.sharePerMille + pool % 1000 * claim.sharePerMille / 1000;
    if (prize > 0) {
        feed(table, holdem::JackpotPaid{claim.seat, claim.userId, prize});
    }
}

LedgerAccount TableService::accountOf(const Table& table, const games::ChipAccount& account) const {
    switch (account.kind) {
        case games::ChipAccount::Kind::Table:
            return LedgerAccount::tablePot(table.roomId, table.currency);
        case games::ChipAccount::Kind::House:
            return LedgerAccount::house(table.currency);
        case games::ChipAccount::Kind::Jackpot:
            return LedgerAccount::jackpot(kGameHoldem);
        case games::ChipAccount::Kind::Player:
            break;
    }
    return isBot(account.userId) ? LedgerAccount::house(table.currency)
                                 : LedgerAccount::player(account.userId, table.currency);
}

// The outbox's money in one transaction, before any of its messages is sent.
bool TableService::post(Table& table, const games::Outbox& out) {
    if (out.money.empty()) {
        return true;
    }
    std::vector<Transfer> transfers;
    transfers.reserve(out.money.size());
    for (const games::Transfer& move : out.money) {
        transfers.push_back(
            {accountOf(table, move.from), accountOf(table, move.to), move.amount, move.reason});
    }
    const TransferResult result = store_.ledger().transferAll(transfers);
    if (!result.done()) {
        engine::log("table %u: the ledger refused the table's money (%s)", table.roomId,
                    transferStatusName(result.status));
        return false;
    }
    return true;
}

// The seats have no watchers: everyone at a table sits in a seat, so a message for the
// watchers alone goes nowhere.
void TableService::deliver(Table& table, const games::Outbox& out) {
    castToSeats(out, table.game.seatCount(), table.roomId, *seats_, table.dealtUser, table.bots,
                random_,
                [&](int seat, const bots::BotReply& reply) { botActsLater(table, seat, reply); });
}

// A bot's request comes back through the same door as a person's, after its think time.
void TableService::botActsLater(Table& table, int seat, const bots::BotReply& reply) {
    const std::uint32_t roomId = table.roomId;
    const std::uint32_t botId = table.dealtUser[static_cast<std::size_t>(seat)];
    auto act = [this, roomId, seat, botId, request = reply.request] {
        Table* now = find(roomId);
        if (stopping_ || now == nullptr ||
            now->dealtUser[static_cast<std::size_t>(seat)] != botId) {
            return;
        }
        guarded(roomId, [&] { feed(*now, holdem::Act{seat, request}); });
    };
    if (reply.thinkTime.count() <= 0) {
        asio::post(io_, act);
        return;
    }
    auto& timer = table.thinkTimers[static_cast<std::size_t>(seat)];
    timer.expires_after(reply.thinkTime);
    timer.async_wait([act](boost::system::error_code ec) {
        if (!ec) {
            act();
        }
    });
}

void TableService::arm(Table& table, games::TimerRequest request) {
    const std::uint32_t roomId = table.roomId;
    table.timer.expires_after(request.after);
    table.timer.async_wait([this, roomId, token = request.token](boost::system::error_code ec) {
        Table* now = find(roomId);
        if (ec || stopping_ || now == nullptr) {
            return;
        }
        guarded(roomId, [&] { feed(*now, holdem::TimerFired{token}); });
    });
}

// A store failure inside a timer must not stop the io_context for every other session.
void TableService::guarded(std::uint32_t roomId, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& e) {
        engine::log("table %u: failed on the server: %s", roomId, e.what());
    }
}

// Seats the engine has freed (a leave, a booked exit or a disconnect at the end of the hand)
// go back to the lobby; the others show their stacks in the next user list.
void TableService::handBackFreedSeats(Table& table) {
    std::vector<std::uint32_t> freed;
    Room* room = seats_->findRoom(table.roomId);
    for (int seat = 0; seat < table.game.seatCount(); ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        const std::uint32_t user = table.dealtUser[index];
        if (user == 0) {
            continue;
        }
        const holdem::SeatView view = table.game.seat(seat);
        if (view.occupied && view.userId == user) {
            if (room != nullptr) {
                room->setMoney(seat, view.stack);
            }
            continue;
        }
        freed.push_back(user);
        table.dealtUser[index] = 0;
        table.bots[index].reset();
        table.botLeaving[index] = false;
        table.thinkTimers[index].cancel();
    }
    for (const std::uint32_t user : freed) {
        seats_->seatFreed(table.roomId, user);
    }
}

// Between events: a bot without chips leaves between hands, every bot leaves a table without
// a person, and free seats at a table with a person fill with bots after a while.
void TableService::tidy(Table& table) {
    Room* room = seats_->findRoom(table.roomId);
    if (room == nullptr || table.closed) {
        return;
    }
    const bool people = !room->hasNoPeople();
    const auto phase = table.game.phase();
    const bool betweenHands =
        phase == holdem::TablePhase::Waiting || phase == holdem::TablePhase::Starting;
    for (int seat = 0; seat < table.game.seatCount() && !table.closed; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (!table.bots[index] || table.botLeaving[index]) {
            continue;
        }
        if (!people || (betweenHands && table.game.seat(seat).stack == 0)) {
            table.botLeaving[index] = true;
            feed(table, holdem::Leave{seat});
        }
    }
    if (people && !table.closed) {
        seatBotsLater(table);
    }
}

void TableService::seatBotsLater(Table& table) {
    Room* room = seats_->findRoom(table.roomId);
    if (settings_.botsPerTable <= 0 || table.botTimerArmed || room == nullptr || room->isFull()) {
        return;
    }
    int botCount = 0;
    for (const auto& bot : table.bots) {
        botCount += bot ? 1 : 0;
    }
    if (botCount >= settings_.botsPerTable) {
        return;
    }
    table.botTimerArmed = true;
    const std::uint32_t roomId = table.roomId;
    table.botTimer.expires_after(settings_.botWait);
    table.botTimer.async_wait([this, roomId](boost::system::error_code ec) {
        Table* now = find(roomId);
        if (ec || stopping_ || now == nullptr) {
            return;
        }
        now->botTimerArmed = false;
        guarded(roomId, [&] { seatBots(*now); });
    });
}

void TableService::seatBots(Table& table) {
    const bots::HoldemBotSettings botSettings{.thinkTime = settings_.botThinkTime,
                                              .equitySamples = settings_.botEquitySamples};
    while (!table.closed) {
        Room* room = seats_->findRoom(table.roomId);
        int botCount = 0;
        for (const auto& bot : table.bots) {
            botCount += bot ? 1 : 0;
        }
        if (room == nullptr || room->hasNoPeople() || room->isFull() ||
            botCount >= settings_.botsPerTable) {
            return;
        }
        const std::uint32_t id = nextBotId_++;
        const std::string nickname = "bot-" + std::to_string(id - kFirstBotId + 1);
        const std::int64_t buyIn = settings_.botBuyInBigBlinds * table.game.bigBlind();
        const auto seat =
            seats_->seatBot(*room, {id, 0, nickname, buyIn, static_cast<std::int32_t>(id % 8)});
        if (!seat) {
            return;
        }
        const auto index = static_cast<std::size_t>(*seat);
        table.dealtUser[index] = id;
        table.bots[index].emplace(*seat, botSettings);
        table.botLeaving[index] = false;
        feed(table,
             holdem::SitDown{.seat = *seat, .userId = id, .nickname = nickname, .stack = buyIn});
    }
}

}  // namespace pelora::server
