#pragma once
// What the main controller tells the mailbox (popup 7) when the mail list changes while the
// mailbox is shown. The mailbox implements it; the main controller finds it by popup id.

#include <cstdint>

class CMailListView {
public:
    virtual ~CMailListView() = default;
    // Rebuild the rows from the main controller's mail list.
    virtual void initList() = 0;
    // Remove the first row of this mail id; nothing when none matches.
    virtual void DeletePostList(int32_t mailId) = 0;
};
