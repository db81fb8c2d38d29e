// The message layer against the hand-written reads it replaced: the logon reply (a string among
// numbers) and a mailbox of 100 records, read field by field from a received packet.
#include <benchmark/benchmark.h>

#include "net/messages/economy_messages.h"
#include "net/messages/logon_messages.h"

namespace {

CPacket receivedCopy(const CPacket& sent) {
    CPacket in(sent.opcode());
    // prepareReceive gives the buffer to fill, so its size must match the number of bytes copied.
    // The new packet starts unread, as one from the network would.
    std::copy_n(sent.payload(), sent.writePos(), in.prepareReceive(sent.writePos()));
    return in;
}

CPacket logonReplyPacket() {
    // Fields not named here keep their zero defaults but are still written. The payload is 52
    // bytes: 14 for the nickname with its terminator and 38 for the numbers.
    return receivedCopy(LogonReply{
        .result = 0, .nickname = "\xB1\xE8\xC3\xB6 nickname", .money = 1'000'000, .userId = 42}
                            .packet());
}

CPacket mailListPacket() {
    MailList list;
    for (int i = 0; i < 100; ++i) {
        // Each record takes 40 bytes: 4 + 4 + 8 for the numbers and 24 for the text with its
        // terminator, so 100 records make 4000.
        list.mails.push_back({i, 1, 1000 + i, "a present from a friend"});
    }
    return receivedCopy(list.packet());
}

void BM_LogonReplyByHand(benchmark::State& state) {
    const CPacket wire = logonReplyPacket();
    for (auto _ : state) {
        // Reading uses up the packet, so each pass needs a fresh copy. The layer's loop copies
        // too, so this cost falls on both sides of the comparison.
        CPacket packet = wire;
        LogonReply reply;
        // These reads must keep the order of LogonReply::fields; swapping two of different widths
        // would shift every later value.
        reply.result = packet.read<uint8_t>();
        packet >> reply.nickname;
        reply.money = packet.read<int64_t>();
        reply.roomPasswordRestriction = packet.read<uint8_t>();
        reply.safeMoney = packet.read<int64_t>();
        reply.premiumLevel = packet.read<int32_t>();
        reply.userId = packet.read<uint32_t>();
        reply.spare = packet.read<int32_t>();
        reply.freeRefillLimit = packet.read<int64_t>();
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_LogonReplyByHand);

void BM_LogonReplyThroughTheLayer(benchmark::State& state) {
    const CPacket wire = logonReplyPacket();
    for (auto _ : state) {
        CPacket packet = wire;
        // The result is an optional, so this time includes the layer's bounds checks and the
        // wrapping.
        auto reply = LogonReply::read(packet);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_LogonReplyThroughTheLayer);

void BM_MailListByHand(benchmark::State& state) {
    const CPacket wire = mailListPacket();
    for (auto _ : state) {
        CPacket packet = wire;
        std::vector<MailRecord> mails;
        // No count precedes the records, so the list ends where the payload does.
        while (packet.hasRemaining()) {
            MailRecord mail;
            mail.mailId = packet.read<int32_t>();
            mail.kind = packet.read<int32_t>();
            mail.amount = packet.read<int64_t>();
            packet >> mail.text;
            // Moving hands the text over without copying it; mail is built anew on the next pass.
            mails.push_back(std::move(mail));
        }
        benchmark::DoNotOptimize(mails);
    }
}
BENCHMARK(BM_MailListByHand);

void BM_MailListThroughTheLayer(benchmark::State& state) {
    const CPacket wire = mailListPacket();
    for (auto _ : state) {
        CPacket packet = wire;
        auto list = MailList::read(packet);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_MailListThroughTheLayer);

}  // namespace
