/*
 * Saves a small tree in each format of kOwnReports, compares the file with what HtmlReport or
 * CsvReport returns for that tree, and then expects an exception for a missing folder.
 */
#include "report/own_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "files/files.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report_trees.h"
#include "scratch_dir.h"

namespace tallix {
namespace {

TEST(OwnReports, EachFormatWritesItsReportInOneStep) {
  const auto root = testing::SmallTree();
  testing::ScratchDir scratch;
  for (const report::OwnReportInfo& info : report::kOwnReports) {
    SCOPED_TRACE(info.option);
    const std::string path = scratch.File(std::string("отчет") + info.extension);
    // Old content shows that an existing file is replaced, not appended to or refused.
    WriteWholeFile(path, "old");
    report::SaveOwnReport(info.format, *root, "25.12.2026", path);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(path, written));
    // Any format but Html is compared with the CSV text, so a new entry in kOwnReports needs its
    // own case here.
    EXPECT_EQ(written, info.format == report::OwnFormat::Html ? HtmlReport(*root, "25.12.2026")
                                                              : CsvReport(*root));

    // A folder that does not exist: the write fails and names the file.
    const std::string nowhere = scratch.File("нет") + "/" + std::string("r") + info.extension;
    try {
      report::SaveOwnReport(info.format, *root, "d", nowhere);
      ADD_FAILURE() << "written into a missing folder";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(info.extension), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tallix
