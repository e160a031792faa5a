// The opening step of a run: the settings lists and the main template.
#include "generator/table/load_run_settings.h"

#include <algorithm>

#include "common/base/settings_files.h"

namespace tally {

KindOrder KindOrderOf(const Extras& extras) {
    KindOrder order;
    for (const std::string_view value : extras.Values(kHeaderKey)) {
        const std::optional<HeaderSetting> header = ParseHeaderSetting(value);
        // A line no run accepts gives no row its kind.
        if (!header || !IsCharacterHeader(header->line) || header->kind.empty()) continue;
        const KindOrder known;
        if (known.PlaceOf(header->kind) < known.PlaceOf("")) continue;
        if (std::find(order.kinds.begin(), order.kinds.end(), header->kind) != order.kinds.end()) {
            continue;
        }
        order.kinds.emplace_back(header->kind);
    }
    return order;
}

void LoadRunSettings(FormStorage form, RunSettings& settings, std::int32_t& lastRow) {
    for (const Area area : {Area::Memo6, Area::Memo7, Area::Memo8}) {
        form.Memo(area).Clear();
        form.Changed(area);
    }
    // Each file is taken as soon as it is loaded: a run ended by a missing later file keeps the
    // switches of the earlier ones.
    form.Load(Area::Memo6, kColumnFile);
    settings.columnSwitches = FirstLines<kColumnSwitchCount>(form.Memo(Area::Memo6));
    form.Load(Area::Memo7, kSkillFile);
    settings.skillSwitches = FirstLines<kSkillCount>(form.Memo(Area::Memo7));
    form.Load(Area::Memo8, kIgnoreFile);
    settings.extras = LoadExtras(form.reporter);
    settings.kindOrder = KindOrderOf(settings.extras);
    form.Memo(Area::Memo4).Clear();
    form.Changed(Area::Memo4);
    form.Load(Area::Memo4, form.Label(kMainTemplatePathLabel));
    lastRow = -1;
}

}  // namespace tally
