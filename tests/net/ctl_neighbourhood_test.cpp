// tallixctl neighbourhood end to end: the real program, the real mpr.dll and the test provider
// (the child process inherits the test's neighbourhood through the environment).
#include <gtest/gtest.h>

#include <string>

#include "../ctl/run_ctl.h"
#include "test_network.h"

namespace tallix {
namespace {

TEST(CtlNeighbourhood, PrintsTheRowsInWalkOrder) {
  test::TestNetwork net("ctl");
  // The first argument is the depth, so a row belongs to the nearest row above it with a smaller
  // number.
  net.Add(0, "domain", "РАБОЧАЯ-ГРУППА", "Отдел\x1fкадров")
      .Add(1, "server", "\\\\СЕРВЕР-1", "Главный")
      .Add(2, "share", "\\\\СЕРВЕР-1\\C$")
      .Add(1, "server", "\\\\beta")
      .Add(0, "domain", "EMPTY");
  net.Write();
  const CtlResult r = RunCtl(net.Folder(), {"neighbourhood"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Servers come out before the domain that holds them, without their leading backslashes, and the
  // share at depth 2 gives no line. The 0x1f in the comment becomes a blank, and a missing comment
  // leaves its column empty, so two TABs meet.
  EXPECT_EQ(r.out,
            "СЕРВЕР-1\tГлавный\tTallix Test Network\tserver\n"
            "beta\t\tTallix Test Network\tserver\n"
            "РАБОЧАЯ-ГРУППА\tОтдел кадров\tTallix Test Network\tdomain\n"
            "EMPTY\t\tTallix Test Network\tdomain\n");
  EXPECT_EQ(r.err, "");
}

TEST(CtlNeighbourhood, NoNetworkPrintsNothingAndAnArgumentIsWrongUsage) {
  test::TestNetwork net("ctl-empty");  // an empty neighbourhood file
  // An empty neighbourhood is a success with empty output. Status 2 is kept for a wrong command
  // line, as the second run shows.
  CtlResult r = RunCtl(net.Folder(), {"neighbourhood"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = RunCtl(net.Folder(), {"neighbourhood", "extra"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("лишний аргумент \"extra\""), std::string::npos) << r.err;
}

TEST(CtlNeighbourhood, AContainerThatCannotBeOpenedIsNamedAndTheWalkGoesOn) {
  test::TestNetwork net("ctl-denied");
  net.Add(0, "domain", "ЗАКРЫТЫЙ", "", "denied")
      .Add(1, "server", "\\\\hidden")
      .Add(0, "domain", "WELL")
      .Add(1, "server", "\\\\D");
  net.Write();
  const CtlResult r = RunCtl(net.Folder(), {"neighbourhood"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The closed domain still has its own line, but the server below it cannot be seen. The status
  // stays 0 because the rest was listed, and the refusal goes to stderr, so stdout holds rows
  // only. Error 5 is the Windows code for access denied.
  EXPECT_EQ(r.out,
            "ЗАКРЫТЫЙ\t\tTallix Test Network\tdomain\n"
            "D\t\tTallix Test Network\tserver\n"
            "WELL\t\tTallix Test Network\tdomain\n");
  EXPECT_NE(r.err.find("не удалось открыть \"ЗАКРЫТЫЙ\": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(error 5)"), std::string::npos) << r.err;
}

TEST(CtlNeighbourhood, ATopLevelThatRefusesIsAFailureWithTheSystemsReason) {
  test::TestNetwork net("ctl-top-denied");
  // The refusal sits on the nameless top level here, not on one container. The whole walk fails
  // with status 1, and even WELL, which could be opened, is not printed.
  net.Add(0, "network", "", "", "denied").Add(0, "domain", "WELL");
  net.Write();
  const CtlResult r = RunCtl(net.Folder(), {"neighbourhood"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("сетевое окружение не удалось просмотреть: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(error 5)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tallix
