#pragma once

#include <array>
#include <cstddef>

#include "generator/core/form.h"

namespace tally {

// What a generator window shows of its core, each window system in its own widgets.
class FormView {
  public:
    virtual ~FormView() = default;
    // The area's text changed; loaded tells that a file was loaded into it whole, and the area
    // then shows it from its top line.
    virtual void ShowArea(Area area, bool loaded) = 0;
    virtual void ShowLabel(int number) = 0;
    // At once: also in the middle of a run, when the window handles no other events.
    virtual void ShowGauge() = 0;
};

// The one binding of a generator window to its core, the same for every window system: the core's
// observer while the binding lives, and the runner of the window's handlers.
//
// A handler may change an area many times (a run changes the page areas for every character,
// while the progress bar repaints between), so the changes a handler makes are gathered and shown
// once when it returns; a change outside a handler, and every label and progress change, is shown
// at once.
class WindowBinding : private FormObserver {
  public:
    WindowBinding(GeneratorForm& form, FormView& view);
    ~WindowBinding() override;
    WindowBinding(const WindowBinding&) = delete;
    WindowBinding& operator=(const WindowBinding&) = delete;

    // Runs a handler of the core and shows the areas it changed; returns what the handler
    // returned.
    bool Run(bool (GeneratorForm::*handler)());

  private:
    void AreaChanged(Area area) override;
    void AreaLoaded(Area area) override;
    void LabelChanged(int number) override;
    void GaugeChanged() override;
    void Changed(Area area, bool loaded);

    static constexpr std::size_t kShownAreas = 6;  // Memo1 to Memo5; slot 0 unused
    GeneratorForm& form_;
    FormView& view_;
    bool inHandler_ = false;
    std::array<bool, kShownAreas> changed_{};
    std::array<bool, kShownAreas> loaded_{};
};

}  // namespace tally
