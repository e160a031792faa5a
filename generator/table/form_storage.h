#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/base/cp1251.h"
#include "common/base/failure.h"
#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/table/gauge.h"
#include "generator/table/window_contents.h"

namespace tally {

// Told of every change the core makes to what the window shows. The window redraws lazily,
// except for the progress bar, which must repaint at once, also in the middle of a run.
class FormObserver {
  public:
    virtual ~FormObserver() = default;
    virtual void AreaChanged(Area) {}
    // A file was loaded into the area whole: the window shows it anew from its top line.
    virtual void AreaLoaded(Area area) { AreaChanged(area); }
    virtual void LabelChanged(int /*label number 1 to 7*/) {}
    virtual void GaugeChanged() {}
};

// What the steps of a run reach of the generator's form: its text areas, labels and progress
// bar as working storage, whom to tell of a change to them, and where warnings go. GeneratorForm
// owns all of it and lends it to each step: a view of references, passed by value.
struct FormStorage {
    std::array<LineList, 9>& memos;            // indexed by Area; slot 0 unused
    const std::array<std::string, 8>& labels;  // Label1 to Label7; slot 0 unused
    Gauge& gauge;
    FormObserver* observer;
    ErrorReporter& reporter;

    LineList& Memo(Area area) { return memos[static_cast<std::size_t>(area)]; }
    const std::string& Label(int number) const { return labels[static_cast<std::size_t>(number)]; }
    void Changed(Area area) {
        if (observer != nullptr) observer->AreaChanged(area);
    }
    // Loads a file into an area whole; a failed load leaves the area as it was. A settings file
    // or template saved in UTF-8 is loaded as it stands, with a warning at every load.
    void Load(Area area, const std::string& fileName) {
        Memo(area) = ReadLineFile(fileName);
        if (observer != nullptr) observer->AreaLoaded(area);
        WarnIfUtf8(reporter, fileName, Memo(area));
    }
    // Warns of a settings file or template just read that looks saved in UTF-8.
    static void WarnIfUtf8(ErrorReporter& reporter, const std::string& fileName,
                           const LineList& lines) {
        if (!LooksLikeUtf8(lines.LoadedBytes().value_or(std::string_view()))) return;
        reporter.Warn(ErrorText(Message{
            fileName + kSavedInUtf8, Russian("Файл ") + fileName + Russian(kRussianSavedInUtf8)}));
    }
    static constexpr const char* kSavedInUtf8 =
        " looks like UTF-8, not code page 1251: its bytes are taken as they stand";
    static constexpr const char* kRussianSavedInUtf8 =
        " похож на UTF-8, а не на кодовую страницу 1251: его байты взяты как есть";
    // Sets the bar's minimum, maximum or position; it repaints at once, so only a change of what
    // it shows is told.
    void SetGauge(void (Gauge::*set)(std::int32_t), std::int32_t value) {
        const int before = gauge.Percent();
        (gauge.*set)(value);
        if (observer != nullptr && gauge.Percent() != before) observer->GaugeChanged();
    }
};

}  // namespace tally
