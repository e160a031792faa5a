// The pages of a run: TOP.html and, when chosen, one page per character.
#include "generator/pages/page_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/system/system.h"
#include "common/text/text_file.h"
#include "generator/pages/page_list.h"
#include "generator/pages/page_lookahead.h"
#include "generator/pages/page_names.h"
#include "generator/pages/ranking_data.h"

namespace tally {

namespace {

std::string OutputDir(FormStorage form) {
    return std::string(form.Memo(Area::Memo1).Line(kOutputDirLine));
}

void WarnListKept(FormStorage form, const Failure& failure) {
    // A warning has no reason line of its own: the reason (which file, the system's words) follows.
    const std::string reason = failure.Reason().empty() ? "" : ": " + failure.Reason();
    form.reporter.Warn(ErrorText(Message{
        "Pages no longer ranked are kept: " + failure.Message() + reason,
        Russian("Страницы выбывших из рейтинга оставлены: ") + failure.Shown().Shown() + reason}));
}

// Which rows get a page, and why the others get none.
struct PagePlan {
    bool skillPages = false;
    std::vector<std::optional<Message>> noPage;
    std::vector<bool> hasPage;
    int pageCount = 0;
};

// Asks once for each row whether its name may be a page of this folder (the answer never depends
// on a page written later), and lists the pages and the ranking data before the first is written.
PagePlan PlanPages(FormStorage form, const RunSettings& settings, const CharacterTable& table,
                   std::int32_t lastRow, PageList& pages) {
    PagePlan plan;
    plan.skillPages = SkillPagesOn(settings);
    const auto rows = static_cast<std::size_t>(std::max(lastRow + 1, 0));
    plan.noPage.resize(rows);
    plan.hasPage.assign(rows, false);
    std::vector<std::string> planned = RankingDataFiles(settings, pages, OutputDir(form));
    for (std::size_t r = 0; plan.skillPages && r < rows; ++r) {
        const std::string page = table[r].Name + std::string(kPageExtension);
        if (const std::optional<std::string> why = WhyNoPage(table[r].Name)) {
            plan.noPage[r] = Message{*why, RussianWhyNoPage(*why)};
        } else if (!pages.MayWrite(page)) {
            // Once the folder has a list, a file it does not name is the operator's.
            plan.noPage[r] =
                Message{"the output folder holds a " + page + " that this program did not write",
                        Russian("в папке страниц есть ") + page +
                            Russian(", записанный не этой программой")};
        }
        plan.hasPage[r] = !plan.noPage[r];
        if (!plan.hasPage[r]) continue;
        ++plan.pageCount;
        planned.push_back(page);
    }
    try {
        pages.Plan(planned);
    } catch (const Failure& failure) {
        WarnListKept(form, failure);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        if (!plan.hasPage[r] || pages.Planned(table[r].Name + std::string(kPageExtension)))
            continue;
        plan.noPage[r] = PageList::UnplannedReason();
        plan.hasPage[r] = false;
        --plan.pageCount;
    }
    return plan;
}

// The character pages of a run, in ranking order: each built from the template as it reads when
// its turn comes, shown in Memo5, and written unless the lookahead found its file holding it.
// Memo5 ends as if every page had been made there: with the last page, or with what the failure
// left (nothing when the template could not be read, else the page that could not be saved).
// Where nobody watches Memo5, only that last page is made there.
class CharacterPages {
  public:
    CharacterPages(FormStorage form, const RunSettings& settings, LineFileCache& characterTemplate)
        : form_(form),
          settings_(settings),
          template_(characterTemplate),
          watched_(form.observer != nullptr) {}

    // Starts comparing the pages of the plan with the files in place, where that many pages gain
    // by it.
    void CompareAhead(const CharacterTable& table, std::int32_t lastRow, const PagePlan& plan) {
        const int threads = PageLookahead::ThreadsFor(plan.pageCount);
        if (threads <= 0) return;
        std::optional<LineList> lines;
        try {
            lines = template_.Read(form_.Label(kCharacterTemplatePathLabel));
        } catch (const Failure&) {
            return;  // the run fails at the first page, in its turn
        }
        lookahead_.emplace(CharacterPageBuilder(settings_, std::move(*lines)), table, lastRow,
                           plan.hasPage, OutputDir(form_), threads);
    }

    // The page of row, number rowNumber of the table (-1 for a page written alone).
    void Write(int rowNumber, const CharacterRecord& row) {
        const CharacterPageBuilder& builder = Builder();
        unshown_ = &row;
        try {
            if (watched_) Show();
            if (lookahead_ && lookahead_->Holds(rowNumber, builder, OutputDir(form_))) return;
            Save(builder, row);
        } catch (...) {
            Show();
            throw;
        }
    }

    // After the last page: Memo5 gets it, and the comparison stops.
    void Finish() {
        Show();
        lookahead_.reset();
    }

  private:
    // The builder of the template as it reads now. The template is read for every page, so that a
    // page of this run that replaces it counts for the pages after it; the cache reads the file
    // again only when it changed, and a run nobody watches, which compares ahead, asks no more
    // while it wrote nothing since: what another program does to the template meanwhile may as
    // well have come after the run.
    const CharacterPageBuilder& Builder() {
        if (builder_ && lookahead_ && !watched_ && builderWrites_ == writes_) return *builder_;
        LineList lines;
        try {
            lines = template_.Read(form_.Label(kCharacterTemplatePathLabel));
        } catch (...) {
            unshown_ = nullptr;
            form_.Memo(Area::Memo5).Clear();
            form_.Changed(Area::Memo5);
            throw;
        }
        if (!builder_ || !builder_->SameTemplate(lines))
            builder_.emplace(settings_, std::move(lines));
        builderWrites_ = writes_;
        return *builder_;
    }

    void Save(const CharacterPageBuilder& builder, const CharacterRecord& row) {
        const std::string fileName = OutputDir(form_) + row.Name + std::string(kPageExtension);
        // A name is a player's text: one that could lead out of the output folder, or that the
        // system would take for a device (CON, NUL, COM1...) instead of a file, is never saved.
        if (const std::optional<std::string> why = WhyNoPage(row.Name)) {
            throw Failure("Cannot create file " + fileName, *why);
        }
        builder.Build(row, bytes_, line_);
        try {
            WriteFileBytes(fileName, bytes_, Durability::kWhole);
        } catch (...) {
            Wrote();
            throw;
        }
        Wrote();
    }

    // After every page written, or that may have been: a look begun before it may be out of date.
    void Wrote() {
        ++writes_;
        if (lookahead_) lookahead_->Wrote();
    }

    // Memo5 gets the last page asked for, unless it has it.
    void Show() {
        if (unshown_ == nullptr) return;
        form_.Memo(Area::Memo5) = builder_->Lines(*unshown_);
        unshown_ = nullptr;
        form_.Changed(Area::Memo5);
    }

    FormStorage form_;
    const RunSettings& settings_;
    LineFileCache& template_;
    const bool watched_;
    std::optional<PageLookahead> lookahead_;
    std::optional<CharacterPageBuilder> builder_;
    std::uint64_t writes_ = 0;         // pages this run wrote, or may have written
    std::uint64_t builderWrites_ = 0;  // writes_ when the template was read for builder_
    const CharacterRecord* unshown_ = nullptr;
    std::string bytes_;
    std::string line_;
};

// Memo4 gets a row for each character, and after each row its character gets its page.
void WriteRowsAndPages(FormStorage form, const RunSettings& settings, const CharacterTable& table,
                       std::int32_t lastRow, const PagePlan& plan, CharacterPages& characterPages,
                       PageList& pages) {
    LineList& page = form.Memo(Area::Memo4);
    for (int i = 0; i <= lastRow; ++i) {
        form.SetGauge(&Gauge::SetProgress, i);
        const auto r = static_cast<std::size_t>(i);
        const CharacterRecord& row = table[r];
        // A name that cannot be a page costs its own page and link, never the ranking.
        AppendCharacterRow(page, settings, row, plan.hasPage[r]);
        if (plan.noPage[r]) {
            form.reporter.Warn(ErrorText(
                Message{"No page for " + row.Name + ": " + plan.noPage[r]->english,
                        Russian("Нет страницы для ") + row.Name + ": " + plan.noPage[r]->russian}));
            continue;
        }
        if (!plan.skillPages) continue;
        form.Changed(Area::Memo4);
        characterPages.Write(i, row);
        pages.Wrote(row.Name + std::string(kPageExtension));
    }
}

// The header row and the rows, with the pages; Memo5 shows the last page made, also when the run
// fails meanwhile.
void WriteRows(FormStorage form, const RunSettings& settings, const CharacterTable& table,
               std::int32_t lastRow, const PagePlan& plan, CharacterPages& characterPages,
               PageList& pages) {
    AppendHeaderRow(form.Memo(Area::Memo4), settings);
    try {
        WriteRowsAndPages(form, settings, table, lastRow, plan, characterPages, pages);
    } catch (...) {
        characterPages.Finish();
        throw;
    }
    characterPages.Finish();
}

// The main page's closing lines in Memo4, and the main page saved after every character's page;
// then the ranking data, when chosen.
void SaveMainPage(FormStorage form, const RunSettings& settings, const CharacterTable& table,
                  std::int32_t lastRow, const PagePlan& plan, PageList& pages) {
    LineList& page = form.Memo(Area::Memo4);
    AppendMainPageEnd(page);
    form.Changed(Area::Memo4);
    WriteLineFile(OutputDir(form) + std::string(kMainPageName), page, Durability::kWhole);
    WriteRankingData(form, settings, table, lastRow, plan.hasPage, pages);
}

// Removes what no run writes any more, and lists what this run wrote.
void PublishList(FormStorage form, PageList& pages) {
    try {
        pages.Complete();
    } catch (const Failure& failure) {
        // The ranking is published; only the pages of characters gone from it stay a run longer.
        WarnListKept(form, failure);
    }
}

}  // namespace

void WritePages(FormStorage form, const RunSettings& settings, CharacterTable& table,
                std::int32_t lastRow, LineFileCache& characterTemplate) {
    // A run killed in the middle of a page may have left its temporary file among the pages.
    RemoveLeftoverTemporaryFiles(OutputDir(form) + std::string(kMainPageName));
    form.SetGauge(&Gauge::SetMin, 0);
    form.SetGauge(&Gauge::SetMax, lastRow);
    form.SetGauge(&Gauge::SetProgress, 0);

    // From here to the list, another run on this folder waits for its turn.
    PageList pages(OutputDir(form), SkillPagesOn(settings) || settings.extras.On(kJsonKey));
    try {
        const PagePlan plan = PlanPages(form, settings, table, lastRow, pages);
        CharacterPages characterPages(form, settings, characterTemplate);
        characterPages.CompareAhead(table, lastRow, plan);
        WriteRows(form, settings, table, lastRow, plan, characterPages, pages);
        SaveMainPage(form, settings, table, lastRow, plan, pages);
    } catch (...) {
        pages.KeepAfterFailure();
        throw;
    }
    PublishList(form, pages);
    ClearTable(table, lastRow);
}

void WriteCharacterPage(FormStorage form, const RunSettings& settings, const CharacterRecord& row,
                        LineFileCache& characterTemplate) {
    CharacterPages characterPages(form, settings, characterTemplate);
    characterPages.Write(-1, row);
    characterPages.Finish();
}

}  // namespace tally
