/*
 * Passes the core's change notices on to the view: area changes made while Run has a handler going
 * are flagged and shown after it, the rest at once.
 */
#include "generator/core/window_binding.h"

namespace tally {

WindowBinding::WindowBinding(GeneratorForm& form, FormView& view) : form_(form), view_(view) {
    form_.SetObserver(this);
}

WindowBinding::~WindowBinding() { form_.SetObserver(nullptr); }

bool WindowBinding::Run(bool (GeneratorForm::*handler)()) {
    inHandler_ = true;
    const bool completed = (form_.*handler)();
    inHandler_ = false;
    for (std::size_t number = 1; number < kShownAreas; ++number) {
        // An area both changed and loaded by one handler is shown once, as loaded.
        const bool changed = changed_[number] || loaded_[number];
        const bool loaded = loaded_[number];
        changed_[number] = false;
        loaded_[number] = false;
        if (changed) view_.ShowArea(static_cast<Area>(number), loaded);
    }
    return completed;
}

void WindowBinding::Changed(Area area, bool loaded) {
    const auto number = static_cast<std::size_t>(area);
    if (number >= kShownAreas) return;  // the hidden areas
    // Outside Run no later step would show a flagged area, so it is shown here.
    if (!inHandler_) return view_.ShowArea(area, loaded);
    (loaded ? loaded_ : changed_)[number] = true;
}

void WindowBinding::AreaChanged(Area area) { Changed(area, false); }
void WindowBinding::AreaLoaded(Area area) { Changed(area, true); }
void WindowBinding::LabelChanged(int number) { view_.ShowLabel(number); }
void WindowBinding::GaugeChanged() { view_.ShowGauge(); }

}  // namespace tally
