#pragma once
// The layout contract of a screen or dialog, written once next to the members it fills:
//
//   static constexpr auto kLayout = layout("UI/LogIn/Node_LogIn.csb",
//       required(&CLogInDlg::m_EditID, "edit_ID"),
//       optional(&CLogInDlg::m_Google, "login_google"),
//       button("login", &CLogInDlg::On_LogIn));
//
// The same contract does the lookup at run time (attachBoundLayout or kLayout.bind, from
// init()) and is what the layouts test checks against the shipped files (checks()). A widget's type
// is the type of the member it goes into (checked with a dynamic cast); a button's handler runs on
// the end of a touch of that button, so no handler tells buttons apart by name. A required
// widget that is missing or of another type fails the binding, logged with the file and the
// path; an optional one is skipped (and logged when it is there with another type: the code
// would never see it).

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/button.h"
#include "engine/widgets/widget.h"
#include "ui/layout_file.h"

enum class WidgetNeed { kRequired, kOptional };

// One widget of a contract with its type erased: what the layouts test walks.
struct WidgetCheck {
    std::string_view path;
    WidgetNeed need;
    // Whether a node found at the path has the type the code keeps it as.
    bool (*hasType)(const engine::Node& node);
    // That type's name as layout files write it ("Button", "TextField", ...).
    const char* (*typeName)();
};

// One layout file and every widget the code takes from it.
struct LayoutContract {
    std::string_view file;
    std::span<const WidgetCheck> widgets;
};

namespace layout_binding {

template <class W>
bool hasType(const engine::Node& node) {
    if constexpr (std::is_same_v<W, engine::Node>) {
        return true;  // every node is one
    } else {
        return dynamic_cast<const W*>(&node) != nullptr;
    }
}

template <class W>
const char* typeName() {
    static const W probe;
    return probe.typeName();
}

// Logs a widget the binding could not take; true when that is acceptable (an optional widget).
template <class W>
bool acceptUnbound(WidgetNeed need, std::string_view file, std::string_view path,
                   const engine::Node* found) {
    if (need == WidgetNeed::kOptional && found == nullptr) {
        return true;
    }
    engine::log("Layout %.*s: %s \"%.*s\" (wanted %s)", static_cast<int>(file.size()), file.data(),
                found ? "wrong type of widget" : "no widget", static_cast<int>(path.size()),
                path.data(), typeName<W>());
    return need == WidgetNeed::kOptional;
}

// A widget at `path`, kept in `member` when there is one, touch-wired to `onTouchEnd` when
// there is one (buttons). Owner is the class that declares the member or the handler.
template <class Owner, class W>
struct WidgetEntry {
    std::shared_ptr<W> Owner::*member = nullptr;
    std::string_view path;
    WidgetNeed need = WidgetNeed::kRequired;
    void (Owner::*onTouchEnd)() = nullptr;

    constexpr WidgetCheck check() const { return {path, need, &hasType<W>, &typeName<W>}; }

    template <class Self>
    bool bind(Self& self, const engine::Node& root, std::string_view file) const {
        std::shared_ptr<engine::Node> node = root.findByPath(path);
        std::shared_ptr<W> widget = std::dynamic_pointer_cast<W>(node);
        if (!widget) {
            return acceptUnbound<W>(need, file, path, node.get());
        }
        Owner& owner = self;
        if (member != nullptr) {
            owner.*member = widget;
        }
        if constexpr (std::is_base_of_v<engine::ui::Widget, W>) {
            if (onTouchEnd != nullptr) {
                wireTouch(*widget, owner);
            }
        }
        return true;
    }

private:
    void wireTouch(W& widget, Owner& owner) const {
        // The handler's owner holds the layout, and with it this widget and its listener.
        widget.addTouchEventListener(
            [&owner, handler = onTouchEnd](engine::Node*, engine::ui::TouchEventType type) {
                if (type == engine::ui::TouchEventType::ENDED) {
                    (owner.*handler)();
                }
            });
    }
};

// A widget that only has to be there (the code finds it by other means, or not at all).
template <class W>
struct PresenceEntry {
    std::string_view path;
    WidgetNeed need = WidgetNeed::kRequired;

    constexpr WidgetCheck check() const { return {path, need, &hasType<W>, &typeName<W>}; }

    template <class Self>
    bool bind(Self& /*self*/, const engine::Node& root, std::string_view file) const {
        std::shared_ptr<engine::Node> node = root.findByPath(path);
        if (node && hasType<W>(*node)) {
            return true;
        }
        return acceptUnbound<W>(need, file, path, node.get());
    }
};

template <class... Entries>
struct LayoutSpec {
    std::string_view file;
    std::tuple<Entries...> entries;

    static constexpr size_t kWidgetCount = sizeof...(Entries);

    constexpr std::array<WidgetCheck, sizeof...(Entries)> checks() const {
        return std::apply(
            [](const auto&... entry) {
                return std::array<WidgetCheck, sizeof...(Entries)>{entry.check()...};
            },
            entries);
    }

    // Looks every entry up below `root` (all of them, so that the log names every missing
    // widget at once). False when a required one is missing or of another type.
    template <class Self>
    bool bind(Self& self, const engine::Node& root) const {
        return std::apply(
            [&](const auto&... entry) {
                bool ok = true;
                ((ok = entry.bind(self, root, file) && ok), ...);
                return ok;
            },
            entries);
    }
};

}  // namespace layout_binding

template <class... Entries>
constexpr layout_binding::LayoutSpec<Entries...> layout(std::string_view file, Entries... entries) {
    return {file, {entries...}};
}

template <class Owner, class W>
constexpr layout_binding::WidgetEntry<Owner, W> required(std::shared_ptr<W> Owner::*member,
                                                         std::string_view path) {
    return {member, path, WidgetNeed::kRequired, nullptr};
}

template <class Owner, class W>
constexpr layout_binding::WidgetEntry<Owner, W> optional(std::shared_ptr<W> Owner::*member,
                                                         std::string_view path) {
    return {member, path, WidgetNeed::kOptional, nullptr};
}

// A widget that must be there but that the code does not keep.
template <class W>
constexpr layout_binding::PresenceEntry<W> required(std::string_view path) {
    return {path, WidgetNeed::kRequired};
}

template <class W>
constexpr layout_binding::PresenceEntry<W> optional(std::string_view path) {
    return {path, WidgetNeed::kOptional};
}

// A button whose end of touch runs `onTouchEnd`.
template <class Owner>
constexpr layout_binding::WidgetEntry<Owner, engine::ui::Button> button(
    std::string_view path, void (Owner::*onTouchEnd)()) {
    return {nullptr, path, WidgetNeed::kRequired, onTouchEnd};
}

// The same, also kept in `member`.
template <class Owner>
constexpr layout_binding::WidgetEntry<Owner, engine::ui::Button> button(
    std::shared_ptr<engine::ui::Button> Owner::*member, std::string_view path,
    void (Owner::*onTouchEnd)()) {
    return {member, path, WidgetNeed::kRequired, onTouchEnd};
}

template <class Owner>
constexpr layout_binding::WidgetEntry<Owner, engine::ui::Button> optionalButton(
    std::string_view path, void (Owner::*onTouchEnd)()) {
    return {nullptr, path, WidgetNeed::kOptional, onTouchEnd};
}

template <class Owner>
constexpr layout_binding::WidgetEntry<Owner, engine::ui::Button> optionalButton(
    std::shared_ptr<engine::ui::Button> Owner::*member, std::string_view path,
    void (Owner::*onTouchEnd)()) {
    return {member, path, WidgetNeed::kOptional, onTouchEnd};
}

// The type-erased contract of a spec with static storage, for registries and the layouts test:
//   layoutContractOf<CLogInDlg::kLayout>()
template <const auto& Spec>
inline constexpr auto kWidgetChecksOf = Spec.checks();

template <const auto& Spec>
constexpr LayoutContract layoutContractOf() {
    return {Spec.file, kWidgetChecksOf<Spec>};
}

// Loads `spec`'s file, binds it into `self` and adds its root below `parent`. The root is
// nullptr (and nothing is added) when the file does not load or a required widget is missing.
template <class Self, class Spec>
engine::LoadedLayout attachBoundLayout(Self& self, engine::Node& parent, const Spec& spec) {
    engine::LoadedLayout loaded = loadLayoutFile(std::string(spec.file));
    if (!loaded.root) {
        return {};
    }
    if (!spec.bind(self, *loaded.root)) {
        return {};
    }
    parent.addChild(loaded.root);
    return loaded;
}
