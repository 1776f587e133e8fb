// Names of opcodes for listings, and a compile-time check of the opcode table's columns.
#include "macro/opcodes.h"

namespace telvora::macro {

namespace {

constexpr bool signaturesAgreeWithForms() {
    for (const OpInfo& op : kOpTable) {
        if (!op.isInstruction()) continue;
        if (op.form == Form::IntValue && op.signature.back() != 'I') return false;
        if (op.form == Form::StrValue && op.signature.back() != 'S') return false;
        for (char c : op.signature)
            if (std::string_view("isISJn").find(c) == std::string_view::npos) return false;
    }
    return true;
}
static_assert(signaturesAgreeWithForms());

} // namespace

std::string_view opName(int opcode) {
    const OpInfo* info = opInfo(opcode);
    if (!info) return "?";
    return opcode < kKeywordCount ? info->keyword : info->id;
}

} // namespace telvora::macro
