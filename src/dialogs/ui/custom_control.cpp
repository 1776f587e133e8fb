/*
 * Keeps one table for the whole process that maps a lower-cased class name to its factory. Both
 * registering and lookup lower-case the name, so "Filter" and "FILTER" reach the same entry.
 */
#include "dialogs/ui/custom_control.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace telvora::dialogs {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The map is a function-local static, so it is built on its first call, and a class registered
// early in start-up still finds it.
std::map<std::string, ControlFactory>& registry() {
    static std::map<std::string, ControlFactory> classes;
    return classes;
}

} // namespace

void registerControlClass(const std::string& name, ControlFactory factory) {
    registry()[lower(name)] = std::move(factory);
}

CustomControl* makeCustomControl(std::string_view name, QWidget* parent, const ControlTemplate& t) {
    const auto it = registry().find(lower(name));
    // An unknown name gives nullptr without calling anything; a known one returns whatever its
    // factory makes.
    return it == registry().end() ? nullptr : it->second(parent, t);
}

} // namespace telvora::dialogs
