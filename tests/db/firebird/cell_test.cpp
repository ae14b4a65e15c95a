// Firebird column values read as text, integer and real, dates as the host shows them.
#include "db/firebird/cell.h"

#include <gtest/gtest.h>

namespace {

using db::firebird::Cell;
using db::firebird::ScaledInteger;
using db::firebird::TimeOfDay;
using db::firebird::Timestamp;

struct Leitura {
    Cell valor;
    std::string texto;
    std::int64_t inteiro;
    double real;
};

void PrintTo(const Leitura& leitura, std::ostream* saida) {
    *saida << '"' << leitura.texto << '"';
}

class CellReadingTest : public ::testing::TestWithParam<Leitura> {};

TEST_P(CellReadingTest, ReadsAsTextIntegerAndReal) {
    const Leitura& caso = GetParam();
    EXPECT_EQ(db::firebird::cellText(caso.valor), caso.texto);
    EXPECT_EQ(db::firebird::cellInteger(caso.valor, "C"), caso.inteiro);
    EXPECT_EQ(db::firebird::cellReal(caso.valor, "C"), caso.real);
}

INSTANTIATE_TEST_SUITE_P(
    , CellReadingTest,
    ::testing::Values(Leitura{Cell{}, "", 0, 0.0},
                      Leitura{ScaledInteger{123450, 2}, "1234,5", 1235, 1234.5},
                      Leitura{ScaledInteger{-5, 2}, "-0,05", 0, -0.05},
                      Leitura{ScaledInteger{-150, 2}, "-1,5", -2, -1.5},
                      Leitura{ScaledInteger{700, 2}, "7", 7, 7.0},
                      Leitura{ScaledInteger{42, 0}, "42", 42, 42.0}, Leitura{2.5, "2,5", 3, 2.5},
                      Leitura{std::string(" 000123 "), " 000123 ", 123, 123.0},
                      Leitura{std::string("   "), "   ", 0, 0.0}));

TEST(CellTest, TextThatIsNoIntegerIsAnErrorNamingTheColumn) {
    for (const char* texto : {"12,75", "12a", "abc"}) {
        try {
            db::firebird::cellInteger(Cell{std::string(texto)}, "CODIGO_CRT");
            ADD_FAILURE() << texto;
        } catch (const db::Error& erro) {
            EXPECT_NE(std::string(erro.what()).find("CODIGO_CRT"), std::string::npos);
        }
    }
    EXPECT_THROW(db::firebird::cellReal(Cell{std::string("1.2.3")}, "C"), db::Error);
}

TEST(CellTest, DatesAndTimesReadAsTheHostShowsThem) {
    Cell data = db::Date{2024, 3, 5};
    Cell meiaNoite = Timestamp{{2024, 3, 5}, {}};
    Cell momento = Timestamp{{2024, 3, 5}, {8, 7, 6}};
    EXPECT_EQ(db::firebird::cellText(data), "05/03/2024");
    EXPECT_EQ(db::firebird::cellText(meiaNoite), "05/03/2024");
    EXPECT_EQ(db::firebird::cellText(momento), "05/03/2024 08:07:06");
    EXPECT_EQ(db::firebird::cellText(Cell{TimeOfDay{23, 59, 1}}), "23:59:01");
    EXPECT_EQ(db::firebird::cellDate(momento, "C"), (db::Date{2024, 3, 5}));
    EXPECT_THROW(db::firebird::cellDate(Cell{std::string("05/03/2024")}, "C"), db::Error);
    EXPECT_THROW(db::firebird::cellInteger(data, "C"), db::Error);
}

}  // namespace
