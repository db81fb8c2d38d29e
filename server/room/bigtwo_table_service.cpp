#include "server/room/bigtwo_table_service.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "server/games/bigtwo/bigtwo_requests.h"
#include "server/room/dealt_tables.h"

namespace pelora::server {

namespace asio = boost::asio;

namespace {

// Bots have ids no account gets: accounts count up from 1, the Hold'em bots from 0xFFE00000,
// the demo players from 0xFFF00000.
constexpr std::uint32_t kFirstBotId = 0xFFE80000u;
constexpr std::uint32_t kPastLastBotId = 0xFFF00000u;

constexpr std::string_view kBotStakeReason = "big two bot stake";
constexpr std::string_view kBotReturnReason = "big two bot return";
constexpr std::string_view kStopReturnReason = "big two stop refund";

bool isBot(std::int64_t userId) {
    return userId >= kFirstBotId && userId < kPastLastBotId;
}

constexpr int kSeats = bigtwo::BigTwoGame::kMaxSeats;

}  // namespace

struct BigTwoTableService::Table {
    Table(std::uint32_t id, std::int64_t stakeMoney, const bigtwo::BigTwoSettings& bigTwo,
          const Clock& clock, asio::io_context& io)
        : roomId(id),
          currency(bigTwo.balanceKind),
          stake(stakeMoney),
          game(bigTwo, clock),
          timer(io),
          botTimer(io),
          thinkTimers{asio::steady_timer(io), asio::steady_timer(io), asio::steady_timer(io),
                      asio::steady_timer(io)} {}

    std::uint32_t roomId;
    BalanceKind currency;
    std::int64_t stake;
    bigtwo::BigTwoGame game;
    asio::steady_timer timer;
    asio::steady_timer botTimer;
    bool botTimerArmed = false;
    std::array<asio::steady_timer, kSeats> thinkTimers;
    // The user the engine seats in each seat (0: none), as the room knows them.
    std::array<std::uint32_t, kSeats> dealtUser{};
    std::array<std::optional<bots::BigTwoBot>, kSeats> bots;
    // What each bot holds of the table's account, as of the last outbox.
    std::array<std::int64_t, kSeats> botMoney{};
    std::array<bool, kSeats> botLeaving{};
    // When each bot's answer is due, while it waits for it.
    std::array<std::optional<std::chrono::steady_clock::time_point>, kSeats> answerDue{};
    int depth = 0;  // feeds under way (an outbox may lead to more events)
    bool closed = false;

    std::int64_t botNet(const bigtwo::Outbox& out, std::uint32_t botId) const {
        std::int64_t net = 0;
        for (const Transfer& move : out.money) {
            net += move.to.id == botId ? move.amount : 0;
            net -= move.from.id == botId ? move.amount : 0;
        }
        return net;
    }

    void cancelTimers() {
        timer.cancel();
        botTimer.cancel();
        for (auto& think : thinkTimers) {
            think.cancel();
        }
    }
};

BigTwoTableService::BigTwoTableService(const TableSettings& settings, AccountStore& store,
                                       ServerCounters& counters, const Clock& clock,
                                       RandomSource& random, asio::io_context& io)
    : settings_(settings),
      store_(store),
      counters_(counters),
      clock_(clock),
      random_(random),
      io_(io),
      nextBotId_(kFirstBotId) {}

BigTwoTableService::~BigTwoTableService() = default;

std::span<const ServiceRoute<BigTwoTableService>> BigTwoTableService::routes() {
    static constexpr ServiceRoute<BigTwoTableService> kRoutes[] = {
        route<&BigTwoTableService::onDownCard>(Phase::AtTable),
        route<&BigTwoTableService::onTurnReady>(Phase::AtTable),
    };
    return kRoutes;
}

void BigTwoTableService::stop() {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    for (auto& [id, table] : tables_) {
        table->cancelTimers();
        returnBotMoneyOnStop(*table);
        // Nothing more happens at the table: the sessions closing after this are not dealt with.
        table->closed = true;
    }
}

// Nobody pays during a hand, so a hand cut off by the stop owes nobody anything; only the bots'
// money is still in the table's account.
void BigTwoTableService::returnBotMoneyOnStop(Table& table) {
    std::vector<Transfer> returns;
    for (int seat = 0; seat < kSeats; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (table.bots[index] && table.botMoney[index] > 0) {
            returns.push_back({LedgerAccount::tablePot(table.roomId, table.currency),
                               LedgerAccount::house(table.currency), table.botMoney[index],
                               kStopReturnReason});
        }
    }
    if (!post(table, returns)) {
        engine::log("table %u: the bots' money stays in the table's account", table.roomId);
    }
}

// --- the lobby's side ------------------------------------------------------------------------

bool BigTwoTableService::deals(const Room& room) const {
    return settings_.bigTwoDealer && room.terms().gameKind == kGameBigTwo &&
           !room.terms().permanent;
}

void BigTwoTableService::seated(Room& room, int seat) {
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    if (!player || seat >= kSeats) {
        return;
    }
    auto [found, made] = tables_.try_emplace(room.id());
    if (made) {
        bigtwo::BigTwoSettings bigTwo = settings_.bigTwo;
        bigTwo.seatCount = room.terms().maxPlayers;
        bigTwo.stakePerCard = room.terms().stakeMoney;
        bigTwo.balanceKind =
            room.terms().channel == kChannelSilver ? BalanceKind::Silver : BalanceKind::Money;
        found->second =
            std::make_unique<Table>(room.id(), room.terms().stakeMoney, bigTwo, clock_, io_);
    }
    Table& table = *found->second;
    table.dealtUser[static_cast<std::size_t>(seat)] = player->userId;
    feed(table, bigtwo::SitDown{.seat = seat,
                                .userId = player->userId,
                                .nickname = player->nickname,
                                .money = player->money});
}

void BigTwoTableService::leaving(Room& room, int seat, bool asked) {
    if (Table* table = find(room.id())) {
        if (asked) {
            feed(*table, bigtwo::LeaveSeat{seat});
        } else {
            feed(*table, bigtwo::Disconnect{seat});
        }
    }
}

void BigTwoTableService::closed(std::uint32_t roomId) {
    closeTable(tables_, io_, roomId);
}

// --- requests from the seats -----------------------------------------------------------------

BigTwoTableService::Table* BigTwoTableService::find(std::uint32_t roomId) {
    return findOpenTable(tables_, roomId);
}

// The sender's own seat, from the room: never the seat a request names.
BigTwoTableService::Table* BigTwoTableService::tableOf(Session& session, int& seat) {
    return senderTable(tables_, seats_, session, seat);
}

void BigTwoTableService::onDownCard(Session& session, const BigTwoDownCardRequest& request) {
    int seat = 0;
    Table* table = tableOf(session, seat);
    if (table == nullptr) {
        return;
    }
    if (request.seat != seat) {
        counters_.tableEventsRefused.fetch_add(1, std::memory_order_relaxed);
        engine::log("table %u: seat %d sent a play for seat %d; dropped", table->roomId, seat,
                    request.seat);
        return;
    }
    if (request.cards.empty()) {
        feed(*table, bigtwo::PassTurn{.seat = seat, .gameNumber = request.gameNumber});
        return;
    }
    feed(*table, bigtwo::PlayCards{.seat = seat,
                                   .gameNumber = request.gameNumber,
                                   .cards = {request.cards.begin(), request.cards.end()}});
}

void BigTwoTableService::onTurnReady(Session& session, const RoomTurnReady& request) {
    int seat = 0;
    Table* table = tableOf(session, seat);
    if (table == nullptr || request.seat != seat) {
        return;
    }
    feed(*table, bigtwo::TurnReady{.seat = seat, .gameNumber = request.gameNumber});
}

// --- one event through the engine -----------------------------------------------------------

void BigTwoTableService::feed(Table& table, const bigtwo::Event& event) {
    if (table.closed) {
        return;
    }
    ++table.depth;
    const int handsBefore = table.game.handsPlayed();
    const bigtwo::Outbox out = table.game.on(event, random_);
    if (!out.refused.empty()) {
        counters_.tableEventsRefused.fetch_add(1, std::memory_order_relaxed);
    }
    std::vector<Transfer> transfers = ledgerMoneyOf(table, out);
    // A bot that leaves takes what it holds of the table's account back to the house, in the
    // same transaction as the outbox's own money.
    for (const std::uint32_t user : out.departed) {
        for (int seat = 0; seat < kSeats; ++seat) {
            const auto index = static_cast<std::size_t>(seat);
            if (table.dealtUser[index] != user || !table.bots[index]) {
                continue;
            }
            const std::int64_t held = table.botMoney[index] + table.botNet(out, user);
            if (held > 0) {
                transfers.push_back({LedgerAccount::tablePot(table.roomId, table.currency),
                                     LedgerAccount::house(table.currency), held, kBotReturnReason});
            }
        }
    }
    // A refusal leaves the balances as they were (logged); the table still hears what the
    // dealer did.
    post(table, transfers);
    deliver(table, out);
    arm(table, out.nextTimer);
    const int settled = table.game.handsPlayed() - handsBefore;
    if (settled > 0) {
        handsPlayed_ += settled;
        counters_.handsSettled.fetch_add(static_cast<std::uint64_t>(settled),
                                         std::memory_order_relaxed);
        engine::log("table %u: Big Two game %d settled (%zu payments)", table.roomId,
                    table.game.gameNumber(), out.money.size());
    }
    handBackDeparted(table, out.departed);
    showMoney(table);
    botsAnswerLater(table);
    --table.depth;
    if (table.depth == 0) {
        tidy(table);
    }
}

// The engine pays between players' balances; a bot's balance is the table's account. Between
// two bots nothing moves in the ledger: both hold their money in the same account.
std::vector<Transfer> BigTwoTableService::ledgerMoneyOf(const Table& table,
                                                        const bigtwo::Outbox& out) const {
    const auto ledgerAccount = [&](const LedgerAccount& account) {
        return account.holder == Holder::Player && isBot(account.id)
                   ? LedgerAccount::tablePot(table.roomId, table.currency)
                   : account;
    };
    std::vector<Transfer> transfers;
    transfers.reserve(out.money.size());
    for (const Transfer& move : out.money) {
        const Transfer mapped{ledgerAccount(move.from), ledgerAccount(move.to), move.amount,
                              move.reason};
        if (mapped.from != mapped.to) {
            transfers.push_back(mapped);
        }
    }
    return transfers;
}

// A person's balance may have moved since he sat down (into his safe, as a present): he pays
// at most what it holds now, so that the hand's transaction still goes through and the others
// are paid; the table's account, short by what a person could not pay a bot, pays out at most
// what it holds. Every service runs on this thread: nothing moves between this reading and the
// transaction. The house may go below zero.
std::vector<Transfer> BigTwoTableService::payable(const Table& table,
                                                  std::vector<Transfer> transfers) const {
    std::vector<std::pair<LedgerAccount, std::int64_t>> paidBy;
    std::vector<Transfer> kept;
    kept.reserve(transfers.size());
    for (Transfer& move : transfers) {
        if (move.from.holder == Holder::House) {
            kept.push_back(move);
            continue;
        }
        auto paid = std::find_if(paidBy.begin(), paidBy.end(),
                                 [&](const auto& entry) { return entry.first == move.from; });
        if (paid == paidBy.end()) {
            paid = paidBy.insert(paidBy.end(), {move.from, 0});
        }
        const std::int64_t held = store_.ledger().balance(move.from).value_or(0) - paid->second;
        if (held < move.amount) {
            const std::string payer = move.from.holder == Holder::Player
                                          ? "user " + std::to_string(move.from.id)
                                          : std::string("the table's account");
            engine::log("table %u: %s holds %lld of the %lld it owes; it pays that", table.roomId,
                        payer.c_str(), static_cast<long long>(std::max<std::int64_t>(held, 0)),
                        static_cast<long long>(move.amount));
            move.amount = held;
        }
        if (move.amount > 0) {
            paid->second += move.amount;
            kept.push_back(move);
        }
    }
    return kept;
}

// All of the transfers in one transaction, before any of the outbox's messages is sent.
bool BigTwoTableService::post(Table& table, const std::vector<Transfer>& wanted) {
    const std::vector<Transfer> transfers = payable(table, wanted);
    if (transfers.empty()) {
        return true;
    }
    const TransferResult result = store_.ledger().transferAll(transfers);
    if (!result.done()) {
        engine::log("table %u: the ledger refused the table's money (%s)", table.roomId,
                    transferStatusName(result.status));
        return false;
    }
    return true;
}

// Every seat of the table has a player in it: the engine's seat sets are the recipients.
void BigTwoTableService::deliver(Table& table, const bigtwo::Outbox& out) {
    Room* room = seats_->findRoom(table.roomId);
    for (const auto& [to, packet] : out.messages) {
        for (int seat = 0; seat < kSeats; ++seat) {
            const auto index = static_cast<std::size_t>(seat);
            if (!to.has(seat) || table.dealtUser[index] == 0) {
                continue;
            }
            if (table.bots[index]) {
                table.bots[index]->receive(packet);
            } else if (room != nullptr) {
                seats_->sendToSeat(*room, seat, packet);
            }
        }
    }
}

// A bot's answer comes back through the same door as a person's request, after its think time.
void BigTwoTableService::botsAnswerLater(Table& table) {
    const auto now = clock_.monotonicTime();
    for (int seat = 0; seat < kSeats; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        auto& bot = table.bots[index];
        const auto due = bot ? bot->answerDue() : std::nullopt;
        if (!due || table.answerDue[index] == due) {
            continue;  // nothing to say, or already waiting for it
        }
        table.answerDue[index] = due;
        auto answer = [this, roomId = table.roomId, seat, botId = table.dealtUser[index]] {
            botAnswers(roomId, seat, botId);
        };
        if (*due <= now) {
            asio::post(io_, answer);
            continue;
        }
        auto& timer = table.thinkTimers[index];
        timer.expires_after(*due - now);
        timer.async_wait([answer](boost::system::error_code ec) {
            if (!ec) {
                answer();
            }
        });
    }
}

void BigTwoTableService::botAnswers(std::uint32_t roomId, int seat, std::uint32_t botId) {
    Table* table = find(roomId);
    const auto index = static_cast<std::size_t>(seat);
    if (stopping_ || table == nullptr || table->dealtUser[index] != botId || !table->bots[index]) {
        return;
    }
    table->answerDue[index].reset();
    std::optional<CPacket> answer = table->bots[index]->takeAnswer();
    if (!answer) {
        botsAnswerLater(*table);  // not due yet on the server's clock
        return;
    }
    answer->seekRead(0);
    if (const auto event = bigtwo::eventFromRequest(seat, *answer)) {
        guarded(roomId, [&] { feed(*table, *event); });
    }
}

// Each outbox replaces the timer of the one before; none: the table waits for its players.
void BigTwoTableService::arm(Table& table, const std::optional<bigtwo::Duration>& after) {
    if (!after) {
        table.timer.cancel();
        return;
    }
    table.timer.expires_after(*after);
    table.timer.async_wait([this, roomId = table.roomId](boost::system::error_code ec) {
        Table* now = find(roomId);
        if (ec || stopping_ || now == nullptr) {
            return;
        }
        guarded(roomId, [&] { feed(*now, bigtwo::TimerFired{}); });
    });
}

// A store failure inside a timer must not stop the io_context for every other session.
void BigTwoTableService::guarded(std::uint32_t roomId, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& e) {
        engine::log("table %u: failed on the server: %s", roomId, e.what());
    }
}

// Seats the engine has freed (a leave between hands, a booked exit or a disconnect once the
// hand is over) go back to the lobby; the engine has told the table already.
void BigTwoTableService::handBackDeparted(Table& table,
                                          const std::vector<std::uint32_t>& departed) {
    for (const std::uint32_t user : departed) {
        for (int seat = 0; seat < kSeats; ++seat) {
            const auto index = static_cast<std::size_t>(seat);
            if (table.dealtUser[index] != user) {
                continue;
            }
            table.dealtUser[index] = 0;
            table.bots[index].reset();
            table.botMoney[index] = 0;
            table.botLeaving[index] = false;
            table.answerDue[index].reset();
            table.thinkTimers[index].cancel();
        }
    }
    for (const std::uint32_t user : departed) {
        seats_->seatFreed(table.roomId, user);
    }
}

// The money each seat holds now, as the next user list shows it.
void BigTwoTableService::showMoney(Table& table) {
    Room* room = seats_->findRoom(table.roomId);
    for (int seat = 0; seat < kSeats; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (table.dealtUser[index] == 0 || !table.game.isSeated(seat)) {
            continue;
        }
        const std::int64_t money = table.game.moneyOf(seat);
        if (table.bots[index]) {
            table.botMoney[index] = money;
        }
        if (room != nullptr) {
            room->setMoney(seat, money);
        }
    }
}

// Between events: a bot that cannot pay the stake leaves between hands, every bot leaves a
// table without a person (at once, or when the hand it plays is over), and free seats at a
// table with a person fill with bots after a while.
void BigTwoTableService::tidy(Table& table) {
    Room* room = seats_->findRoom(table.roomId);
    if (room == nullptr || table.closed) {
        return;
    }
    const bool people = !room->hasNoPeople();
    const bool betweenHands = table.game.phase() == bigtwo::BigTwoGame::Phase::Waiting;
    for (int seat = 0; seat < kSeats && !table.closed; ++seat) {
        const auto index = static_cast<std::size_t>(seat);
        if (!table.bots[index] || table.botLeaving[index]) {
            continue;
        }
        if (!people || (betweenHands && table.game.moneyOf(seat) < table.stake)) {
            table.botLeaving[index] = true;
            feed(table, bigtwo::LeaveSeat{seat});
        }
    }
    if (people && !table.closed) {
        seatBotsLater(table);
    }
}

void BigTwoTableService::seatBotsLater(Table& table) {
    Room* room = seats_->findRoom(table.roomId);
    if (settings_.botsPerTable <= 0 || table.botTimerArmed || room == nullptr || room->isFull()) {
        return;
    }
    const auto botCount = std::count_if(table.bots.begin(), table.bots.end(),
                                        [](const auto& bot) { return bot.has_value(); });
    if (botCount >= settings_.botsPerTable) {
        return;
    }
    table.botTimerArmed = true;
    table.botTimer.expires_after(settings_.botWait);
    table.botTimer.async_wait([this, roomId = table.roomId](boost::system::error_code ec) {
        Table* now = find(roomId);
        if (ec || stopping_ || now == nullptr) {
            return;
        }
        now->botTimerArmed = false;
        guarded(roomId, [&] { seatBots(*now); });
    });
}

void BigTwoTableService::seatBots(Table& table) {
    const std::int64_t money = settings_.bigTwoBotStakes * table.stake;
    const LedgerAccount pot = LedgerAccount::tablePot(table.roomId, table.currency);
    const LedgerAccount house = LedgerAccount::house(table.currency);
    while (!table.closed && money > 0) {
        Room* room = seats_->findRoom(table.roomId);
        const auto botCount = std::count_if(table.bots.begin(), table.bots.end(),
                                            [](const auto& bot) { return bot.has_value(); });
        if (room == nullptr || room->hasNoPeople() || room->isFull() ||
            botCount >= settings_.botsPerTable || nextBotId_ == kPastLastBotId) {
            return;
        }
        if (!post(table, {{house, pot, money, kBotStakeReason}})) {
            return;
        }
        const std::uint32_t id = nextBotId_++;
        const std::string nickname = "bot-" + std::to_string(id - kFirstBotId + 1);
        const auto seat =
            seats_->seatBot(*room, {id, 0, nickname, money, static_cast<std::int32_t>(id % 8)});
        if (!seat || *seat >= kSeats) {
            post(table, {{pot, house, money, kBotReturnReason}});
            return;
        }
        const auto index = static_cast<std::size_t>(*seat);
        table.dealtUser[index] = id;
        table.bots[index].emplace(*seat, settings_.botThinkTime, clock_);
        table.botMoney[index] = money;
        table.botLeaving[index] = false;
        feed(table,
             bigtwo::SitDown{.seat = *seat, .userId = id, .nickname = nickname, .money = money});
    }
}

}  // namespace pelora::server
