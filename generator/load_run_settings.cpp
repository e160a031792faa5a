// The opening step of a run: the settings lists and the main template.
#include "generator/load_run_settings.h"

#include "common/settings_files.h"
#include "common/text_file.h"
#include "generator/form.h"

namespace tally {

void GeneratorForm::LoadRunSettings() {
    for (const Area area : {Area::Memo6, Area::Memo7, Area::Memo8}) {
        Memo(area).Clear();
        if (observer_) observer_->AreaChanged(area);
    }
    // Each file is taken as soon as it is loaded: a run ended by a missing later file keeps the
    // switches of the earlier ones.
    LoadArea(Area::Memo6, kColumnFile);
    settings_.columnSwitches = FirstLines<kColumnSwitchCount>(Memo(Area::Memo6));
    LoadArea(Area::Memo7, kSkillFile);
    settings_.skillSwitches = FirstLines<kSkillCount>(Memo(Area::Memo7));
    LoadArea(Area::Memo8, kIgnoreFile);
    Memo(Area::Memo4).Clear();
    if (observer_) observer_->AreaChanged(Area::Memo4);
    LoadArea(Area::Memo4, Label(kMainTemplatePathLabel));
    lastRow_ = -1;
}

}  // namespace tally
