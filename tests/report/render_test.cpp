// The HTML report as a word processor lays it out: LibreOffice Writer renders it to PDF,
// Ghostscript gives the laid-out text to check and a picture for a person to look at
// (<build>/artifacts/report_html.png). Skipped when LibreOffice is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/files.h"
#include "report/html_report.h"
#include "report_trees.h"
#include "scratch_dir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tallix {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line holding every one of `parts`; -1 when none does.
int LineWith(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
  for (size_t i = 0; i < lines.size(); ++i) {
    bool all = true;
    for (const char* p : parts) all = all && lines[i].find(p) != std::string::npos;
    if (all) return static_cast<int>(i);
  }
  return -1;
}
#endif

TEST(HtmlRender, WriterLaysOutTheReport) {
#ifdef _WIN32
  GTEST_SKIP() << "LibreOffice runs in the native build of this check";
#else
  const std::string soffice = FindProgram("soffice");
  const std::string gs = FindProgram("gs");
  if (soffice.empty() || gs.empty())
    GTEST_SKIP() << "soffice or gs not installed (apt-get install libreoffice-writer-nogui "
                    "ghostscript): the HTML report is not rendered";

  const testing::ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  const std::string html = (dir / "report.htm").string();
  WriteWholeFile(html, HtmlReport(*testing::SmallTree(), "21.12.2008"));

  // Writer's own HTML import, as a user opening the file in Writer gets it; a private profile,
  // so that runs never share LibreOffice's settings.
  const std::string convert = Quote(soffice) + " -env:UserInstallation=file://" +
                              (dir / "profile").string() +
                              " --headless --infilter='HTML (StarWriter)'"
                              " --convert-to pdf:writer_pdf_Export --outdir " +
                              Quote(dir.string()) + " " + Quote(html) + " >" +
                              Quote((dir / "soffice.log").string()) + " 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const std::string pdf = (dir / "report.pdf").string();
  ASSERT_TRUE(FileExists(pdf));
  const std::string txt = (dir / "report.txt").string();
  ASSERT_EQ(std::system((Quote(gs) + " -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=" +
                         Quote(txt) + " " + Quote(pdf))
                            .c_str()),
            0);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(txt, text));
  const std::vector<std::string> lines = LinesOf(text);

  EXPECT_GE(LineWith(lines, {"Отчет об оборудовании"}), 0) << text;
  EXPECT_GE(LineWith(lines, {"Дата: 21.12.2008"}), 0);
  EXPECT_GE(LineWith(lines, {"+ строка добавлена", "↻ строка изменена"}), 0);
  EXPECT_GE(LineWith(lines, {"BIOS (Win32_BIOS)"}), 0);
  // Escaped texts come out as they were written.
  EXPECT_GE(LineWith(lines, {"Рабочее место <Иванов &"}), 0) << text;
  // One row per host, its marks beside the lines.
  const int srv = LineWith(lines, {"srv-01", "Сервер бухгалтерии", "↻ A02", "SN 123"});
  EXPECT_GE(srv, 0) << text;
  // The lines of a value lie below each other in their cell.
  const int c = LineWith(lines, {"C:", "Система", "-1"});
  const int d = LineWith(lines, {"+ D:", "+ Данные; архив", "↻ 500"});
  EXPECT_GE(c, 0) << text;
  EXPECT_EQ(d, c + 1) << text;
  const int first = LineWith(lines, {"+ Строка 1"});
  EXPECT_GE(first, 0);
  EXPECT_EQ(LineWith(lines, {"Строка 2"}), first + 1);

  // The first page as a picture.
  fs::create_directories(TALLIX_ARTIFACTS);
  const std::string png = TALLIX_ARTIFACTS "/report_html.png";
  ASSERT_EQ(std::system((Quote(gs) +
                         " -q -dNOPAUSE -dBATCH -sDEVICE=png16m -r90 -dFirstPage=1"
                         " -dLastPage=1 -sOutputFile=" +
                         Quote(png) + " " + Quote(pdf))
                            .c_str()),
            0);
  EXPECT_TRUE(FileExists(png));
  std::printf("picture of the HTML report: %s\n", png.c_str());
#endif
}

}  // namespace
}  // namespace tallix
