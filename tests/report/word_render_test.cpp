// The shipped template filled through the Word double, and what the double saves as a word
// processor lays it out: LibreOffice renders the RTF to PDF, Ghostscript gives the laid-out
// text to check and a picture (<build>/artifacts/report_word_rtf.png). The rendering is
// skipped when LibreOffice is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "files/files.h"
#include "model/catalogue.h"
#include "report/word_report.h"
#include "report_fixture.h"
#include "text/datetime.h"
#include "word_double.h"

namespace tallix::report {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Three hosts with every class of the shipped catalogue; a few values filled.
void CatalogueHosts(TTallix& root) {
  // The third host has no caption, so that an empty cell is laid out too.
  const char* names[][2] = {{"srv-01", "Сервер бухгалтерии"}, {"ws-02", "Касса"}, {"ws-03", ""}};
  for (auto& n : names) {
    auto& host = testing::AddHost(root, n[0], n[1]);
    // Loads the whole catalogue under the host: classes as its children, their values one level
    // below. Values not set here stay empty in the report.
    LoadPropertyList(host, TALLIX_SOURCE_DIR "/data/WMI.lst");
    for (TContainer* item : host.Children()) {
      for (TContainer* value : item->Children()) {
        if (item->Name == "Win32_OperatingSystem" && value->Name == "Caption")
          value->Values.Add("Microsoft Windows 10 Pro");
        if (item->Name == "Win32_NetworkAdapterConfiguration" && value->Name == "IPAddress") {
          value->Values.Add("192.168.0." + std::to_string(root.ChildCount()));
          // The first host gets a second address and so a split row; the second host keeps one
          // address and stays a single row.
          if (root.ChildCount() == 1) value->Values.Add("10.0.0.1");
        }
        if (item->Name == "Win32_BIOS" && value->Name == "SMBIOSBIOSVersion")
          value->Values.Add("A0" + std::to_string(root.ChildCount()));
      }
    }
    if (root.ChildCount() == 1) host.SetDescription("Стойка 2");
    // The last host also gets a second address, after the first one added above, so the table's
    // last host row has to be split as well.
    if (root.ChildCount() == 3) {
      for (TContainer* item : host.Children())
        for (TContainer* value : item->Children())
          if (value->Name == "IPAddress") value->Values.Add("10.0.0.3");
    }
  }
}

// Fills the shipped template for the three catalogue hosts in a scratch folder. The report keeps
// pointers to the launcher and the tree, so both are declared before it and outlive it.
class WordRender : public ::testing::Test {
 protected:
  WordRender()
      : state_(std::make_shared<word_double::WordState>()),
        launcher_(state_),
        report_(ReportServices{&launcher_, nullptr, [] {
                                 // A fixed clock, so that the expected date is always 21.12.2008.
                                 return EncodeDateTime({2008, 12, 21, 10, 0, 0, 0});
                               }}) {
    // The formats are set for the whole process, not for this report; the destructor puts the
    // defaults back so that later tests do not inherit them.
    SetUserLocale(LocaleFormats{",", "dd.MM.yyyy", "HH:mm:ss"});
    CatalogueHosts(root_);
    report_.Tree = &root_;
    // The double reads RTF: the template's source stands in for the .doc made from it.
    std::string source;
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(ReadWholeFile(TALLIX_SOURCE_DIR "/templates/source/Hosts.rtf", source));
    template_ = dir_.File("Hosts.doc");
    WriteWholeFile(template_, source);
  }
  ~WordRender() override { SetUserLocale(LocaleFormats{}); }

  testing::ScratchDir dir_;
  std::shared_ptr<word_double::WordState> state_;
  word_double::DoubleLauncher launcher_;
  TTallix root_;
  TReport report_;
  std::string template_;
};

// The shipped template's table: the multi-line column (addresses) is not the last, so every
// host's addresses are split into rows, the last host's too.
const Lines kShippedFilled{
    "Компьютеры сети",
    "Дата отчета: 21.12.2008",
    "",
    "Компьютер | Название | Операционная система | Процессор | Память, байт | Версия BIOS | "
    "IP-адрес | Описание",
    "srv-01 | Сервер бухгалтерии | Microsoft Windows 10 Pro |  |  | A01 | 192.168.0.1 | Стойка 2",
    "^ | ^ | ^ | ^ | ^ | ^ | 10.0.0.1 | ^",
    "ws-02 | Касса | Microsoft Windows 10 Pro |  |  | A02 | 192.168.0.2 | ",
    "ws-03 |  | Microsoft Windows 10 Pro |  |  | A03 | 192.168.0.3 | ",
    "^ | ^ | ^ | ^ | ^ | ^ | 10.0.0.3 | ^",
    "",
};

// Checks the document as the double holds it in memory after the fill, without rendering. The
// header is compared apart, as the dump does not include it.
TEST_F(WordRender, TheShippedTemplateGivesOneRowPerHost) {
  ASSERT_TRUE(report_.CreateWordReport(template_, dir_.File("Report"), rfRTF | rfHTML));
  EXPECT_EQ(word_double::Dump(*state_->documents.back()), kShippedFilled);
  EXPECT_EQ(state_->documents.back()->header, Lines{"Tallix: учет компьютеров сети"});
}

#ifndef _WIN32
// templates\Hosts.doc itself, the Word 97 file a user gets: the double opens it by its content
// as Word does (through LibreOffice), and the report fills it as it fills the source.
TEST_F(WordRender, TheShippedDocFileIsFilled) {
  // The shell's "command -v" gives zero only when the program is found.
  if (std::system("command -v soffice >/dev/null") != 0)
    GTEST_SKIP() << "soffice not installed (apt-get install libreoffice-writer-nogui)";
  std::string doc;
  ASSERT_TRUE(ReadWholeFile(TALLIX_SOURCE_DIR "/templates/Hosts.doc", doc));
  // Makes sure that the binary format is really what is tested: an RTF file under this name would
  // be read directly and prove nothing about the conversion.
  ASSERT_EQ(doc.compare(0, 4, "\xD0\xCF\x11\xE0"), 0) << "a Word 97 file";
  // Replaces the RTF source that the constructor wrote under the same name.
  WriteWholeFile(template_, doc);
  ASSERT_TRUE(report_.CreateWordReport(template_, dir_.File("Report"), rfDoc));
  EXPECT_EQ(word_double::Dump(*state_->documents.back()), kShippedFilled);
  EXPECT_TRUE(FileExists(dir_.File("Report.doc")));
}
#endif

#ifndef _WIN32
// Quotes a string for the POSIX shell. Nothing is special within single quotes but the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Takes the saved files through two outside programs: soffice makes the PDF, gs turns it into text
// by its layout. The checks then look at what stands on which line.
TEST_F(WordRender, WriterLaysOutTheSavedRtf) {
  if (std::system("command -v soffice >/dev/null && command -v gs >/dev/null") != 0)
    GTEST_SKIP() << "soffice or gs not installed (apt-get install libreoffice-writer-nogui "
                    "ghostscript): the double's RTF is not rendered";
  ASSERT_TRUE(report_.CreateWordReport(template_, dir_.File("Report"), rfRTF | rfHTML));
  const std::string rtf = dir_.File("Report.rtf");
  // A profile folder of its own keeps this run apart from the user's LibreOffice settings and from
  // an instance already running.
  ASSERT_EQ(std::system((std::string("soffice -env:UserInstallation=file://") + dir_.File("p") +
                         " --headless --convert-to pdf --outdir " + Quote(dir_.File("")) + " " +
                         Quote(rtf) + " >/dev/null 2>&1")
                            .c_str()),
            0);
  // The converter keeps the base name and changes the extension.
  const std::string pdf = dir_.File("Report.pdf");
  ASSERT_TRUE(FileExists(pdf));
  const std::string txt = dir_.File("Report.txt");
  ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=" + Quote(txt) +
                         " " + Quote(pdf))
                            .c_str()),
            0);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(txt, text));
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The index of the first line that holds all the parts, or -1. Finding several cells on one line
  // shows that they were laid out as one row.
  auto lineWith = [&](std::initializer_list<const char*> parts) {
    for (size_t i = 0; i < lines.size(); ++i) {
      bool all = true;
      for (const char* p : parts) all = all && lines[i].find(p) != std::string::npos;
      if (all) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GE(lineWith({"Дата отчета: 21.12.2008"}), 0) << text;
  const int srv = lineWith({"srv-01", "Сервер", "A01", "192.168.0.1"});
  EXPECT_GE(srv, 0) << text;
  // The second address must stand on a later line than the first, which shows the split row. A
  // missing address gives -1 and fails too, since srv is not negative.
  EXPECT_GT(lineWith({"10.0.0.1"}), srv) << text;
  EXPECT_GT(lineWith({"ws-02", "Касса", "192.168.0.2"}), srv) << text;
  EXPECT_EQ(lineWith({"[Host]"}), -1) << text;

  // The filtered HTML (format 10) lays out as well.
  ASSERT_EQ(std::system((std::string("soffice -env:UserInstallation=file://") + dir_.File("p") +
                         " --headless --convert-to pdf --outdir " + Quote(dir_.File("html")) + " " +
                         Quote(dir_.File("Report.htm")) + " >/dev/null 2>&1")
                            .c_str()),
            0);
  // A folder of its own, since this conversion also makes a Report.pdf and would overwrite the one
  // from the RTF, which is still needed for the picture.
  const std::string htmlTxt = dir_.File("html/Report.txt");
  ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=" +
                         Quote(htmlTxt) + " " + Quote(dir_.File("html/Report.pdf")))
                            .c_str()),
            0);
  std::string htmlText;
  ASSERT_TRUE(ReadWholeFile(htmlTxt, htmlText));
  // Only the presence of the texts is checked here, not their lines.
  EXPECT_NE(htmlText.find("Дата отчета: 21.12.2008"), std::string::npos) << htmlText;
  EXPECT_NE(htmlText.find("10.0.0.1"), std::string::npos) << htmlText;
  EXPECT_EQ(htmlText.find("[Host]"), std::string::npos) << htmlText;

  fs::create_directories(TALLIX_ARTIFACTS);
  const std::string png = TALLIX_ARTIFACTS "/report_word_rtf.png";
  // Draws the first page of the RTF's PDF at 90 dots per inch, for people to look at; no test
  // compares the picture.
  ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=png16m -r90 -dFirstPage=1 "
                         "-dLastPage=1 -sOutputFile=" +
                         Quote(png) + " " + Quote(pdf))
                            .c_str()),
            0);
  std::printf("picture of the Word double's report: %s\n", png.c_str());
}
#endif

}  // namespace
}  // namespace tallix::report
