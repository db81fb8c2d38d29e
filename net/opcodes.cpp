/*
 * Turns an opcode number into its constant's name through a switch generated from PELORA_OPCODES.
 */
#include "net/opcodes.h"

const char* opcodeName(uint16_t opcode) {
    switch (opcode) {
#define PELORA_OPCODE_NAME(name, number) \
    case number:                         \
        return #name;
        PELORA_OPCODES(PELORA_OPCODE_NAME)
#undef PELORA_OPCODE_NAME
        default:
            return nullptr;
    }
}
