#pragma once

#include <array>
#include <cstddef>

#include "generator/form.h"

namespace tally {

// When a window brings its text areas up to date. A handler may change an area many times (a run
// changes the page areas for every character, while the progress bar repaints between), so the
// changes a handler makes are gathered and shown once when it returns; a change outside a handler
// is shown at once.
class AreaUpdates {
  public:
    // Runs the handler, then calls show(area, loaded) for each area it changed, loaded telling
    // that a file was loaded into it whole (the area then shows it from its top). Returns what
    // the handler returned.
    template <typename Show>
    bool Run(GeneratorForm& form, bool (GeneratorForm::*handler)(), Show&& show);

    // From the form's observer: whether the window is to show the change now.
    bool ShowNow(Area area, bool loaded);

  private:
    static constexpr std::size_t kShownAreas = 6;  // Memo1 to Memo5; slot 0 unused
    bool inHandler_ = false;
    std::array<bool, kShownAreas> changed_{};
    std::array<bool, kShownAreas> loaded_{};
};

template <typename Show>
bool AreaUpdates::Run(GeneratorForm& form, bool (GeneratorForm::*handler)(), Show&& show) {
    inHandler_ = true;
    const bool completed = (form.*handler)();
    inHandler_ = false;
    for (std::size_t number = 1; number < kShownAreas; ++number) {
        if (changed_[number] || loaded_[number]) show(static_cast<Area>(number), loaded_[number]);
        changed_[number] = false;
        loaded_[number] = false;
    }
    return completed;
}

inline bool AreaUpdates::ShowNow(Area area, bool loaded) {
    const auto number = static_cast<std::size_t>(area);
    if (number >= kShownAreas) return false;
    if (!inHandler_) return true;
    (loaded ? loaded_ : changed_)[number] = true;
    return false;
}

}  // namespace tally
