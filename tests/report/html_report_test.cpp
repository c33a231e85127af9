// The HTML report: layout by class, marks, escaping, and a page that needs nothing else.
#include "report/html_report.h"

#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "report_trees.h"
#include "text/utf.h"

namespace tallix {
namespace {

using testing::AddHost;
using testing::AddItem;
using testing::AddValue;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

TEST(HtmlReport, SmallTreeMatchesItsGoldenFile) {
  testing::ExpectGolden("small.htm", HtmlReport(*testing::SmallTree(), "21.12.2008"));
}

TEST(HtmlReport, MarksFollowTheTreeView) {
  // A value that had a, b before and a, c, d now: a unmarked, c changed, d added; a second x
  // where one stood before is added; a line found again at another place is not marked.
  TTallix root;
  TItem* item = AddItem(*AddHost(root, "h", "h"), "C", "C");
  AddValue(*item, "P", "P", {"a", "b"}, {"a", "c", "d"});
  AddValue(*item, "Q", "Q", {"x"}, {"x", "x"});
  AddValue(*item, "R", "R", {"m", "n"}, {"n", "m"});
  const std::string html = HtmlReport(root, "d");
  EXPECT_NE(html.find("<td>a<br><span class=\"changed\"><b>↻</b> c</span><br>"
                      "<span class=\"added\"><b>+</b> d</span></td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td>x<br><span class=\"added\"><b>+</b> x</span></td>"), std::string::npos);
  EXPECT_NE(html.find("<td>n<br>m</td>"), std::string::npos);
  // The legend explains both signs.
  EXPECT_NE(html.find("<b>+</b> строка добавлена"), std::string::npos);
  EXPECT_NE(html.find("<b>↻</b> строка изменена"), std::string::npos);
}

TEST(HtmlReport, EscapesEveryTextOfTheTree) {
  TTallix root;
  const std::string hostile = "<script>alert('x')</script> & \"q\"";
  THost* host = AddHost(root, hostile, hostile);
  TItem* item = AddItem(*host, hostile, hostile);
  // Bad UTF-8, control characters and a line break inside one line.
  AddValue(*item, hostile, hostile, {},
           {hostile, "bad \xC3( \xFF end", "nul\x01\x7F|", "a\r\nb\nc"});
  const std::string html = HtmlReport(root, "<b>date</b>");

  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>date"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"),
            std::string::npos);
  EXPECT_NE(html.find("title=\"&lt;script&gt;"), std::string::npos);
  EXPECT_NE(html.find("bad \xEF\xBF\xBD( \xEF\xBF\xBD end"), std::string::npos);
  EXPECT_NE(html.find("nul\xEF\xBF\xBD\xEF\xBF\xBD|"), std::string::npos);
  EXPECT_NE(html.find("a<br>b<br>c"), std::string::npos);

  // The page is valid UTF-8 and holds no control character but line feeds.
  for (size_t i = 0; i < html.size();) {
    const size_t at = i;
    const char32_t cp = NextCodePoint(html, i);
    ASSERT_FALSE(cp == 0xFFFD && html.compare(at, 3, "\xEF\xBF\xBD") != 0) << "bad UTF-8 at " << at;
    ASSERT_FALSE((cp < 0x20 && cp != '\n') || cp == 0x7F) << "control character at " << at;
  }
}

TEST(HtmlReport, LoadsNothingFromAnywhere) {
  const std::string html = HtmlReport(*testing::SmallTree(), "d");
  for (const char* reference : {"src=", "href=", "url(", "@import", "<link", "<script",
                                "http:", "https:", "<img", "<iframe", "<object"})
    EXPECT_EQ(html.find(reference), std::string::npos) << reference;
}

TEST(HtmlReport, TreeWithoutHostsStillGivesAPage) {
  TTallix root;
  const std::string html = HtmlReport(root, "22.12.2026");
  EXPECT_NE(html.find("<p>Дата: 22.12.2026</p>"), std::string::npos);
  EXPECT_NE(html.find("Компьютеров: 0, классов WMI: 0."), std::string::npos);
  EXPECT_EQ(Count(html, "<table"), 0u);
  EXPECT_NE(html.find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace tallix
