/*
 * Turns the layout descriptions that a compositor reports into a table of keys and their keysyms.
 * The names picked out of the inputs reply are looked up in a map read once from XKB's rules
 * lists, which gives the layout and variant codes that xkbcommon compiles. The keysyms are then
 * copied out of the keymap key by key, so the result keeps no xkbcommon object alive. The joined
 * names stored with it let a caller tell whether the layout has changed without compiling again.
 */
#include "platform/compositor/compositor_keymap.h"
#include "platform/compositor/sway_replies.h"
#include "platform/joined.h"

#include <xkbcommon/xkbcommon.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace tolvex::compositor {
namespace {

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

// The codes that xkbcommon takes for one description; variant is empty for a plain layout.
struct LayoutChoice {
    std::string layout;
    std::string variant;
};

// "  us              English (US)" under "! layout", "  dvorak          us: English
// (Dvorak)" under "! variant": each description and the layout (and variant) it names.
void ReadRulesList(std::istream& in, std::map<std::string, LayoutChoice>& byDescription) {
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // A "! " line opens a section; entries under headings other than layout and variant are
        // read past.
        if (line.rfind("! ", 0) == 0) {
            section = line.substr(2);
            continue;
        }
        std::istringstream words(line);
        std::string name, rest;
        if (!(words >> name) || !std::getline(words >> std::ws, rest))
            continue;
        if (section == "layout") {
            // emplace keeps the first entry for a description, so an earlier include path wins
            // over a later one.
            byDescription.emplace(rest, LayoutChoice{name, ""});
        } else if (section == "variant") {
            // In "us: English (Dvorak)" the colon is at 2, so the layout is "us" and the
            // description starts at 4.
            size_t colon = rest.find(": ");
            if (colon != std::string::npos)
                byDescription.emplace(rest.substr(colon + 2),
                                      LayoutChoice{rest.substr(0, colon), name});
        }
    }
}

const std::map<std::string, LayoutChoice>& LayoutsByDescription(xkb_context* context) {
    // Filled on the first call, from that call's context; later contexts are not consulted. The
    // map owns its strings, so it may outlive the context. A folder with no list adds nothing.
    static const std::map<std::string, LayoutChoice> layouts = [context] {
        std::map<std::string, LayoutChoice> found;
        for (unsigned i = 0; i < xkb_context_num_include_paths(context); ++i) {
            std::ifstream list(std::string(xkb_context_include_path_get(context, i)) +
                               "/rules/evdev.lst");
            ReadRulesList(list, found);
        }
        return found;
    }();
    return layouts;
}

LayoutKey KeyOf(xkb_keymap* keymap, xkb_keycode_t keycode) {
    LayoutKey key;
    key.keycode = int(keycode);
    if (const char* name = xkb_keymap_key_get_name(keymap, keycode))
        key.name = name;
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t group = 0; group < groups; ++group) {
        std::vector<uint32_t>& levels = key.groups.emplace_back();
        const xkb_level_index_t width = xkb_keymap_num_levels_for_key(keymap, keycode, group);
        for (xkb_level_index_t level = 0; level < width; ++level) {
            const xkb_keysym_t* syms = nullptr;
            int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &syms);
            // A level without a keysym still takes its place, so that the index in levels stays
            // the level number. Of several keysyms on one level only the first is kept.
            levels.push_back(count > 0 ? syms[0] : XKB_KEY_NoSymbol);
        }
    }
    return key;
}

} // namespace

bool CompositorLayout::KeyCarries(int keycode, uint32_t keysym) const {
    const uint32_t wanted = xkb_keysym_to_lower(keysym);
    for (const LayoutKey& key : keys)
        if (key.keycode == keycode)
            for (const auto& levels : key.groups)
                for (uint32_t carried : levels)
                    if (carried != XKB_KEY_NoSymbol && xkb_keysym_to_lower(carried) == wanted)
                        return true;
    return false;
}

std::vector<std::string> KeyboardLayoutNames(const nlohmann::json& inputs) {
    std::vector<std::string> chosen;
    if (!inputs.is_array())
        return chosen;
    for (const nlohmann::json& input : inputs) {
        if (!input.is_object() || StringMember(input, "type") != "keyboard" ||
            !input.contains("xkb_layout_names") || !input["xkb_layout_names"].is_array())
            continue;
        std::vector<std::string> names;
        for (const nlohmann::json& name : input["xkb_layout_names"])
            if (name.is_string() && !name.get<std::string>().empty())
                names.push_back(name.get<std::string>());
        // A missing or empty name would shift the groups after it, so one such name rules the
        // whole keyboard out. A later keyboard that passes replaces an earlier one.
        if (!names.empty() && names.size() == input["xkb_layout_names"].size())
            chosen = std::move(names);
    }
    return chosen;
}

std::optional<CompositorLayout> CompileLayout(const std::vector<std::string>& names,
                                              std::string* why) {
    Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        *why = "xkbcommon cannot start";
        return std::nullopt;
    }
    std::vector<std::string> layouts, variants;
    for (const std::string& name : names) {
        auto found = LayoutsByDescription(context.get()).find(name);
        if (found == LayoutsByDescription(context.get()).end()) {
            *why = "no XKB layout is called \"" + name + "\"";
            return std::nullopt;
        }
        // Both lists grow together, an empty variant included, so that the nth variant belongs to
        // the nth layout.
        layouts.push_back(found->second.layout);
        variants.push_back(found->second.variant);
    }
    // rules holds bare pointers into these two strings, so they must live until the keymap is
    // compiled.
    const std::string layout = Joined(layouts, ","), variant = Joined(variants, ",");
    xkb_rule_names rules{};
    // Without names the fields stay null and xkbcommon fills in its defaults.
    if (!names.empty()) {
        rules.layout = layout.c_str();
        rules.variant = variant.c_str();
    }
    Keymap keymap(xkb_keymap_new_from_names(context.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        *why = "xkbcommon cannot compile the layout " + (names.empty() ? "by default" : layout);
        return std::nullopt;
    }
    CompositorLayout compiled;
    compiled.names = LayoutNamesText(names);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get()); keycode <= last; ++keycode)
        compiled.keys.push_back(KeyOf(keymap.get(), keycode));
    compiled.layout = KeyboardLayout(compiled.keys);
    return compiled;
}

std::string LayoutNamesText(const std::vector<std::string>& names) {
    return names.empty() ? "default" : Joined(names, ", ");
}

uint32_t KeysymOfName(const std::string& name) {
    // Where two names differ only in case, xkbcommon gives the lower-case keysym; KeyCarries folds
    // case as well, so the two agree.
    return xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
}

} // namespace tolvex::compositor
