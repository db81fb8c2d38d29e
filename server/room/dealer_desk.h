#pragma once
// The lobby has one dealer to tell about its rooms; each game has its own table service. The
// desk passes every room to the service that deals it (the first one that says so) and tells
// all of them when a room is gone.

#include <functional>
#include <vector>

#include "server/room/table_links.h"

namespace pelora::server {

class DealerDesk final : public TableDealers {
public:
    // The dealer must outlive the desk.
    void add(TableDealers& dealer) { dealers_.push_back(dealer); }

    bool deals(const Room& room) const override { return dealerOf(room) != nullptr; }
    std::int64_t stackOnJoin(const Room& room, std::int64_t balance) const override;
    void seated(Room& room, int seat) override;
    void leaving(Room& room, int seat, bool asked) override;
    void closed(std::uint32_t roomId) override;

private:
    TableDealers* dealerOf(const Room& room) const;

    std::vector<std::reference_wrapper<TableDealers>> dealers_;
};

}  // namespace pelora::server
