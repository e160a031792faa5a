#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tally {

// A character's page is saved as OutputDir + Name + ".html" and linked from the main page by
// that name. The name is a player's text: it must neither lead out of the output folder nor
// stop the ranking of everyone else, and its link must reach exactly its page.
inline constexpr std::string_view kPageExtension = ".html";

// Why no page can be made for a character of this name, as the end of a sentence ("its name
// holds \"/\""); nothing when it can. A name with a separator of any system or a NUL byte is
// refused everywhere, and so is a name whose page would be the main page (TOP.html; on Windows in
// any letter case); the system refuses what its file names cannot hold. So is a name whose page
// no visitor would see: the empty name and one beginning with "." make hidden files, which web
// servers hand out as downloads, and every such name would share one of them.
std::optional<std::string> WhyNoPage(std::string_view name);
// The same without the test of a visible page: whether Name + ".html" is a file name of the output
// folder that the program could have written (an earlier version wrote the hidden ones).
std::optional<std::string> WhyNoPageFile(std::string_view name);
// One of those reasons as the windows' boxes say it, in Russian (code page 1251); a reason of no
// known form as it stands.
std::string RussianWhyNoPage(std::string_view why);

// The four characters that could open markup or end an attribute, written as entities.
std::string HtmlEscaped(std::string_view text);

// The link to the page of a character, as the main page's href attribute holds it: the name
// with ".html", where only what a URL gives a meaning of its own is percent-encoded ("%", "#",
// "?", control bytes and a blank at the start, which a browser drops), then escaped for the
// attribute. Any other byte, a Cyrillic letter or a blank inside the name, stays as it is.
std::string PageLink(std::string_view name);
// The same link before it is escaped for the attribute: what a browser follows.
std::string PageHref(std::string_view name);

}  // namespace tally
