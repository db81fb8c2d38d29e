#pragma once
// The amounts a deposit request may name, the same in the client's dialog and the server:
// more than 0; edition 0 at least 100; edition 4 a multiple of 10,000 once above 10,000. The
// dialog reads its field as a 32-bit number, so nothing above 2,147,483,647 is ever asked.

#include <cstdint>

constexpr int64_t kDepositRequestMaximum = 2'147'483'647;

constexpr bool isDepositAmountAllowed(int64_t amount, int edition) {
    if (amount <= 0 || amount > kDepositRequestMaximum) {
        return false;
    }
    if (edition == 0 && amount < 100) {
        return false;
    }
    if (edition == 4 && amount > 10000 && amount % 10000 != 0) {
        return false;
    }
    return true;
}
