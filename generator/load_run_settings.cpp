// The opening step of a run: the settings lists and the main template.
#include "common/settings_files.h"
#include "common/text_file.h"
#include "generator/form.h"

namespace tally {

void GeneratorForm::LoadRunSettings() {
    for (const Area area : {Area::Memo6, Area::Memo7, Area::Memo8}) {
        Memo(area).Clear();
        if (observer_) observer_->AreaChanged(area);
    }
    LoadArea(Area::Memo6, kColumnFile);
    for (std::size_t i = 0; i < columnSwitches_.size(); ++i) {
        columnSwitches_[i] = std::string(Memo(Area::Memo6).Line(i));
    }
    LoadArea(Area::Memo7, kSkillFile);
    for (std::size_t i = 0; i < skillSwitches_.size(); ++i) {
        skillSwitches_[i] = std::string(Memo(Area::Memo7).Line(i));
    }
    LoadArea(Area::Memo8, kIgnoreFile);
    Memo(Area::Memo4).Clear();
    if (observer_) observer_->AreaChanged(Area::Memo4);
    LoadArea(Area::Memo4, Label(kMainTemplatePathLabel));
    lastRow_ = -1;
}

}  // namespace tally
