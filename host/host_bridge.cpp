/*
 * Keeps a table of handlers keyed by class name, method name and signature text, and runs one when
 * a caller names all three and brings fitting arguments. Registration turns the signature into a
 * list of variant indexes once; each call compares its arguments' indexes with that list before
 * the handler sees them. The table is shared through instance() and guarded by one mutex, and a
 * call takes a copy of the handler so it can let go of the mutex first.
 */
#include "host/host_bridge.h"

#include <algorithm>
#include <type_traits>

#include "engine/base/log.h"

namespace host {
namespace {

// The closing semicolon belongs to the type, so a signature without it is refused.
constexpr std::string_view kStringType = "Ljava/lang/String;";

// Indexes of the HostArg alternatives.
constexpr size_t kStringKind = 0;
constexpr size_t kIntKind = 1;
constexpr size_t kBoolKind = 2;
constexpr size_t kDoubleKind = 3;
// Parsed kinds are compared with variant::index(), so reordering HostArg must break the build here
// instead of silently swapping kinds.
static_assert(std::is_same_v<std::variant_alternative_t<kStringKind, HostArg>, std::string>);
static_assert(std::is_same_v<std::variant_alternative_t<kIntKind, HostArg>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<kBoolKind, HostArg>, bool>);
static_assert(std::is_same_v<std::variant_alternative_t<kDoubleKind, HostArg>, double>);

}  // namespace

// Reads types from left to right: "(Ljava/lang/String;II)V" gives {0, 1, 1}. The output is cleared
// first, so a failure never leaves old kinds behind.
bool parseSignature(std::string_view signature, std::vector<size_t>& argumentKinds) {
    argumentKinds.clear();
    // The shortest valid signature is "()V", three characters. The size test comes first because
    // front() needs a non-empty view.
    if (signature.size() < 3 || signature.front() != '(' || !signature.ends_with(")V")) {
        return false;
    }
    // Takes off the "(" and the ")V": "(II)V" has 5 characters, so 2 remain, "II".
    std::string_view rest = signature.substr(1, signature.size() - 3);
    while (!rest.empty()) {
        if (rest.starts_with(kStringType)) {
            argumentKinds.push_back(kStringKind);
            rest.remove_prefix(kStringType.size());
            continue;
        }
        switch (rest.front()) {
            case 'I':
                argumentKinds.push_back(kIntKind);
                break;
            case 'Z':
                argumentKinds.push_back(kBoolKind);
                break;
            case 'D':
                argumentKinds.push_back(kDoubleKind);
                break;
            default:
                // Kinds read before the bad character are dropped too: "(IX)V" has already stored
                // an int when X is refused.
                argumentKinds.clear();
                return false;
        }
        rest.remove_prefix(1);
    }
    return true;
}

HostBridge& HostBridge::instance() {
    static HostBridge bridge;
    return bridge;
}

bool HostBridge::registerStaticMethod(std::string_view className, std::string_view method,
                                      std::string_view signature, HostMethod handler) {
    std::vector<size_t> kinds;
    // An empty std::function would throw when called, so it is turned away here, before the table
    // is touched.
    if (!handler || !parseSignature(signature, kinds)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    const size_t existing = indexOf(className, method, signature);
    if (existing != kNotFound) {
        // The stored kinds stay valid, since an equal signature text always parses to the same
        // list.
        entries_[existing].handler = std::move(handler);
        return true;
    }
    entries_.push_back(Entry{std::string(className), std::string(method), std::string(signature),
                             std::move(kinds), std::move(handler)});
    return true;
}

void HostBridge::unregisterStaticMethod(std::string_view className, std::string_view method,
                                        std::string_view signature) {
    std::lock_guard lock(mutex_);
    // Registration never adds a key twice, so at most one entry goes; an unknown key changes
    // nothing.
    std::erase_if(entries_, [&](const Entry& e) {
        return e.className == className && e.method == method && e.signature == signature;
    });
}

void HostBridge::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

bool HostBridge::hasStaticMethod(std::string_view className, std::string_view method,
                                 std::string_view signature) const {
    // The answer can be outdated as soon as the lock is released. To learn whether a call was
    // made, use the result of callStaticVoidMethod.
    std::lock_guard lock(mutex_);
    return indexOf(className, method, signature) != kNotFound;
}

bool HostBridge::callStaticVoidMethod(std::string_view className, std::string_view method,
                                      std::string_view signature, const HostArgs& args) const {
    HostMethod handler;
    {
        std::lock_guard lock(mutex_);
        const size_t at = indexOf(className, method, signature);
        if (at == kNotFound) {
            return false;
        }
        const Entry& entry = entries_[at];
        // This form of std::equal also compares the lengths, so too few or too many arguments fail
        // like a wrong kind does.
        const bool matches = std::equal(
            entry.argumentKinds.begin(), entry.argumentKinds.end(), args.begin(), args.end(),
            [](size_t kind, const HostArg& arg) { return arg.index() == kind; });
        if (!matches) {
            // The arguments themselves stay out of the log: they may be anything.
            engine::log("Host call %s.%s%s: %zu arguments of the wrong kinds, not made",
                        entry.className.c_str(), entry.method.c_str(), entry.signature.c_str(),
                        args.size());
            return false;
        }
        // A copy, not a reference: the running handler may replace or remove its own entry, and a
        // new registration may move the whole vector. A handler already copied here still runs if
        // another thread unregisters it meanwhile.
        handler = entry.handler;
    }
    handler(args);
    return true;
}

size_t HostBridge::indexOf(std::string_view className, std::string_view method,
                           std::string_view signature) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.className == className && e.method == method && e.signature == signature) {
            return i;
        }
    }
    return kNotFound;
}

}  // namespace host
