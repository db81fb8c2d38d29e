#pragma once
// The sandbox store's purchase record: the first text of the purchase-finished message (the
// second is its signature). The desktop host writes it; the server reads it back, after the
// signature has verified, and credits the purchase once per order id. Four lines:
//
//   pelora-sandbox-receipt 1
//   order <32 hex digits, the store's own random order id>
//   payload <the server's payload of the purchase request>
//   item <the item name of the purchase request>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/messages/field_limits.h"

struct StoreReceipt {
    std::string orderId;
    std::string payload;
    std::string itemName;
};

namespace store_receipt {

inline constexpr std::string_view kFirstLine = "pelora-sandbox-receipt 1";
inline constexpr std::size_t kOrderIdDigits = 32;
inline constexpr std::size_t kMaxPayload = 128;

inline bool isPlainLine(std::string_view text) {
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\0') {
            return false;
        }
    }
    return true;
}

// nullopt when a field could not be read back as written.
inline std::optional<std::string> compose(const StoreReceipt& receipt) {
    if (!isPlainLine(receipt.orderId) || !isPlainLine(receipt.payload) ||
        !isPlainLine(receipt.itemName)) {
        return std::nullopt;
    }
    return std::string(kFirstLine) + "\norder " + receipt.orderId + "\npayload " + receipt.payload +
           "\nitem " + receipt.itemName;
}

// nullopt for anything but the four lines with fields in their bounds.
inline std::optional<StoreReceipt> parse(std::string_view text) {
    auto takeLine = [&text](std::string_view prefix) -> std::optional<std::string_view> {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.substr(0, prefix.size()) != prefix) {
            return std::nullopt;
        }
        return line.substr(prefix.size());
    };
    if (text.find('\0') != std::string_view::npos || text.find('\r') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto first = takeLine(kFirstLine);
    const auto order = takeLine("order ");
    const auto payload = takeLine("payload ");
    const bool last = text.find('\n') == std::string_view::npos;
    const auto item = takeLine("item ");
    if (!first || !first->empty() || !order || !payload || !item || !last) {
        return std::nullopt;
    }
    if (order->size() != kOrderIdDigits ||
        order->find_first_not_of("0123456789abcdef") != std::string_view::npos ||
        payload->empty() || payload->size() > kMaxPayload || item->size() > limits::kItemName) {
        return std::nullopt;
    }
    return StoreReceipt{std::string(*order), std::string(*payload), std::string(*item)};
}

}  // namespace store_receipt
