#pragma once
// The bridge to the host: static host methods looked up by class name, method name and
// signature, the way the core would reach Java through JNI. The desktop host (or a test)
// registers a handler per method; calling a method nobody registered does nothing.
//
// Signatures use the JNI notation for the types the out-calls need: "Ljava/lang/String;"
// (std::string), "I" (int), "Z" (bool), "D" (double), and a "V" return. A call whose arguments
// do not match its signature is refused rather than handed to a handler that would misread it.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

using HostArg = std::variant<std::string, int, bool, double>;
using HostArgs = std::vector<HostArg>;
using HostMethod = std::function<void(const HostArgs& args)>;

// Reads a signature into the HostArg alternative index of each argument, in order. False
// (and no kinds) when the signature is not one the bridge speaks.
bool parseSignature(std::string_view signature, std::vector<size_t>& argumentKinds);

class HostBridge {
public:
    static HostBridge& instance();

    // Registers (or replaces) the handler of one static method. False when the signature is
    // not one the bridge speaks.
    bool registerStaticMethod(std::string_view className, std::string_view method,
                              std::string_view signature, HostMethod handler);
    void unregisterStaticMethod(std::string_view className, std::string_view method,
                                std::string_view signature);
    void clear();

    bool hasStaticMethod(std::string_view className, std::string_view method,
                         std::string_view signature) const;

    // Runs the handler registered for (class, method, signature) with `args`. Returns whether a
    // handler ran: false for a method nobody registered and for arguments that do not match the
    // signature. The handler runs outside the registry's lock, so it may itself call or
    // register methods.
    bool callStaticVoidMethod(std::string_view className, std::string_view method,
                              std::string_view signature, const HostArgs& args = {}) const;

private:
    struct Entry {
        std::string className;
        std::string method;
        std::string signature;
        std::vector<size_t> argumentKinds;
        HostMethod handler;
    };

    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    // Caller holds mutex_.
    size_t indexOf(std::string_view className, std::string_view method,
                   std::string_view signature) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace host
