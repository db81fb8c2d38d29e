#pragma once
// CTableScene: the base of the Hold'em, Big Two and Baccarat tables. It holds the room contract
// every table follows: the seat records and seat panels, adding and removing users, money,
// the dealer ("boss"), the booked exit, the "exit" button, and the room messages every table
// handles alike. A seat number from the server is checked here, once: a seat outside the
// table's size is dropped with a log line and never indexes anything.
//
// Each table adds its hooks: bindWidgets (load its layout, hand over its seat panels and its
// "exit" button), onEnterTable (the table is built), onTableMessage (every message the base
// does not handle: the round, the cards, the results), onLeaveTable (the table is being taken
// down).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "tables/room_user_info.h"
#include "tables/seat_panel.h"
#include "ui/ui_base.h"

class CPacket;

class CTableScene : public CUI_Base {
public:
    // What differs between the tables in the shared messages: Hold'em and Big Two keep a
    // dealer marker and a booked-exit mark per seat; Baccarat neither.
    struct Rules {
        int seatCount = 0;
        bool hasBoss = true;
        bool hasBookExit = true;
    };

    explicit CTableScene(Rules rules);

    bool init() final;
    void onExit() override;
    // The room messages below, then the table's own through onTableMessage. A message shorter than
    // its layout is dropped from where it ran short; what it applied before stays.
    void DispatchPacket(CPacket& packet) final;

    // ---- the room contract ------------------------------------------------------------------
    // Fills the seat record and shows the seat. Text, sex, number and flag are carried from
    // the message and not used by any table.
    void Add_User(int seat, uint32_t userId, const std::string& nickname, int64_t money,
                  bool bookExit, const std::string& text, char sex, int voice, int number,
                  bool flag, int hasPhoto, int avatarIndex);
    // Hides the seat holding `userId` (none: nothing); its record stays.
    void Remove_User(uint32_t userId);
    // The lowest seat whose record holds `userId`, or -1.
    int getUserSlotIndex(uint32_t userId) const;
    void SetPlayerMoney(int seat, int64_t money);
    void setBookExit(int seat, bool on);
    void SetBoss(int seat);

    int seatCount() const { return m_Rules.seatCount; }
    bool isSeat(int seat) const { return seat >= 0 && seat < m_Rules.seatCount; }
    // The record of a seat; null outside the table.
    const _T_ROOM_USER_INFO* seatRecord(int seat) const;
    const CSeatPanel* seatPanel(int seat) const;
    bool isInRound(int seat) const;
    int bossSeat() const { return m_BossSeat; }

protected:
    // ---- hooks ------------------------------------------------------------------------------
    // Loads the table's layout, hands over every seat panel (setSeatPanel) and the "exit"
    // button (setExitButton). False fails init().
    virtual bool bindWidgets() = 0;
    // The table is built and about to be shown.
    virtual void onEnterTable() {}
    // A message the base does not handle. The packet is read from its start.
    virtual void onTableMessage(CPacket& /*packet*/) {}
    // The table is being taken down (the next screen replaces it).
    virtual void onLeaveTable() {}

    // For bindWidgets. False (logged) when the seat is outside the table or the panel lacks a
    // required child.
    bool setSeatPanel(int seat, std::shared_ptr<engine::Node> panel);
    // The menu's "exit": sends the room exit and stays untouchable until the server answers.
    void setExitButton(std::shared_ptr<engine::ui::Button> exit);
    // Where the dealer marker goes for each seat (one position per seat).
    void setBossMarker(std::shared_ptr<engine::Node> marker, std::vector<engine::Vec2> positions);

    // The "exit" button's handler.
    void On_TouchEvent_Menu();
    // The table's chat button: shows the chat box slid in.
    void openChatBox();
    void setInRound(int seat, bool inRound);
    // The record of a seat for the table's own fields (the Hold'em side flag); null outside.
    _T_ROOM_USER_INFO* editableSeatRecord(int seat) {
        return isSeat(seat) ? &m_Seats[seat] : nullptr;
    }

private:
    // The seat, when it is one of this table's; otherwise logs `what` and gives -1.
    int checkedSeat(int seat, const char* what) const;
    // True when the message was one of the room messages.
    bool dispatchRoomMessage(CPacket& packet);

    void On_UserList(CPacket& packet);
    void On_UserLeave(CPacket& packet);
    void On_BookExit(CPacket& packet);
    void On_UserMoney(CPacket& packet);
    void On_VoiceQuery(CPacket& packet);
    void On_VoiceInfo(CPacket& packet);
    void On_MoveFail(CPacket& packet);
    void On_SlotQuery(CPacket& packet);
    void On_SeatFlag(CPacket& packet);
    void On_ProfilePhoto(CPacket& packet);
    void On_MoneyAdd(CPacket& packet);
    void On_UserIdChange(CPacket& packet);

    Rules m_Rules;
    std::vector<_T_ROOM_USER_INFO> m_Seats;
    std::vector<CSeatPanel> m_Panels;
    std::vector<uint8_t> m_InRound;
    int m_BossSeat = -1;
    std::shared_ptr<engine::Node> m_BossMarker;
    std::vector<engine::Vec2> m_BossPositions;
    std::shared_ptr<engine::ui::Button> m_Exit;
    bool m_Left = false;
};
