#pragma once
// One struct per message, shared by the client, the server and the tests. A message lists its
// fields once, in wire order, in `template <class V> void fields(V& v)`; the same list reads it
// (MessageReader: bounded, all or nothing), writes it (MessageWriter) and traces it. Fields that
// exist only for some values of an earlier field are plain `if`s in that list.
//
//   // uint8 result; when 0: uint8[4] challenge
//   struct LogonChallengeReply {
//       PELORA_MESSAGE(LogonChallengeReply, OP_SC_LOGON_CHALLENGE)
//       uint8_t result = 0;
//       LogonChallenge challenge{};
//       template <class V> void fields(V& v) {
//           v("result", result);
//           if (result == 0) v.bytes("challenge", challenge);
//       }
//   };
//
//   if (auto reply = LogonChallengeReply::read(packet)) { ... }   // nothing when malformed
//   session.send(LogonChallengeReply{0, challenge}.packet());

#include <optional>
#include <string>

#include "net/messages/message_reader.h"
#include "net/messages/message_writer.h"
#include "net/packet.h"

template <class M>
std::optional<M> readMessage(CPacket& packet) {
    MessageReader in(packet);
    M message{};
    message.fields(in);
    if (!in.finish()) {
        return std::nullopt;
    }
    return message;
}

template <class M>
void writeMessage(const M& message, CPacket& out) {
    MessageWriter writer(out);
    // The writer only reads the fields; `fields` is one template for both directions.
    const_cast<M&>(message).fields(writer);
}

template <class M>
CPacket packetOf(const M& message) {
    CPacket out(M::kOpcode);
    writeMessage(message, out);
    return out;
}

// The fields of a message as " name=value ..." (secrets masked), read from a copy of the
// packet; " (malformed)" ends the text of a message that does not read.
template <class M>
std::string traceMessage(const CPacket& packet) {
    CPacket copy = packet;
    copy.seekRead(0);
    std::string text;
    MessageReader in(copy, &text);
    M message{};
    message.fields(in);
    in.finish();
    return text;
}

// The opcode and the read/write/packet members of a message struct; the struct stays an
// aggregate, so `LogonReply{.result = 0, ...}` still works.
#define PELORA_MESSAGE(Name, OPCODE)                   \
    static constexpr uint16_t kOpcode = OPCODE;        \
    static std::optional<Name> read(CPacket& packet) { \
        return readMessage<Name>(packet);              \
    }                                                  \
    void write(CPacket& out) const {                   \
        writeMessage(*this, out);                      \
    }                                                  \
    CPacket packet() const {                           \
        return packetOf(*this);                        \
    }

// A message without fields.
#define PELORA_EMPTY_MESSAGE(Name, OPCODE) \
    struct Name {                          \
        PELORA_MESSAGE(Name, OPCODE)       \
        template <class V>                 \
        void fields(V&) {}                 \
    }
