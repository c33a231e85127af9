// Cyrillic names come through the walk whole under any ANSI code page, and go back down to
// the provider intact, so the servers inside a Cyrillic domain are found. Built twice: with
// the Russian code page 1251 and with the Western 1252 (TALLIX_CODE_PAGE).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/neighbourhood_walk.h"
#include "test_network.h"

namespace tallix::net {
namespace {

#define TALLIX_PASTE(a, b) a##b
#define TALLIX_SUITE(cp) TALLIX_PASTE(CyrillicWalkCp, cp)

TEST(TALLIX_SUITE(TALLIX_CODE_PAGE), NamesSurviveTheCodePage) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(TALLIX_CODE_PAGE));  // the run's LC_ALL set it

  test::TestNetwork net("cyrillic");
  net.Add(0, "domain", "РАБОЧАЯ-ГРУППА", "Бухгалтерия и склад")
      .Add(1, "server", "\\\\СЕРВЕР-1", "Главный бухгалтер")
      .Add(2, "share", "\\\\СЕРВЕР-1\\Документы")
      .Add(1, "server", "\\\\Склад-ёЁ", "Ёлка");
  net.Write();
  std::vector<std::string> rows;
  WalkNeighbourhood([&](NetResource&& r) { rows.push_back(r.Name + " | " + r.Comment); }, nullptr);
  EXPECT_EQ(rows,
            (std::vector<std::string>{"\\\\СЕРВЕР-1 | Главный бухгалтер", "\\\\Склад-ёЁ | Ёлка",
                                      "РАБОЧАЯ-ГРУППА | Бухгалтерия и склад"}));
  EXPECT_EQ(net.LogOf("NPOpenEnum\tРАБОЧАЯ-ГРУППА\t0").size(), 1u);
  EXPECT_EQ(net.LogOf("NPOpenEnum\t\\\\СЕРВЕР-1\t0").size(), 1u);
  EXPECT_EQ(net.LogOf("NPOpenEnum\t\\\\Склад-ёЁ\t0").size(), 1u);
}

}  // namespace
}  // namespace tallix::net
