// The list of built CT-e: one build replaces it, a lot accumulates; status from protocol.
#include "cte/model/conhecimentos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cte::model {
namespace {

// Table-driven checks of how a list of built documents grows and how one document reports its
// status. Each build in a sequence calls adicionarConhecimento and stamps its number through the
// returned reference; the list is read back only when the sequence ends, so the numbers left show
// which documents survived. The status test needs no list: it writes cStat and xMotivo into
// procCTe and reads them back through the Conhecimento methods.
struct Build {
    bool envioEmLote;
    int numero;
};

struct Sequence {
    const char* name;
    std::vector<Build> builds;
    std::vector<int> expectedNumbers;  // the list afterwards, in order
};

const Sequence kSequences[] = {
    {"single builds replace the previous document", {{false, 1}, {false, 2}, {false, 3}}, {3}},
    {"a lot accumulates in build order", {{true, 1}, {true, 2}, {true, 3}}, {1, 2, 3}},
    {"a lot keeps what was built before it", {{false, 1}, {true, 2}, {true, 3}}, {1, 2, 3}},
    {"a single build after a lot starts afresh", {{true, 1}, {true, 2}, {false, 3}}, {3}},
};

TEST(AdicionarConhecimento, ClearsTheListUnlessALotIsBeingBuilt) {
    for (const Sequence& s : kSequences) {
        Conhecimentos lista;
        for (const Build& b : s.builds) {
            // The flag decides about what is already in the list: {true, 1}, {true, 2}, {false, 3}
            // leaves only 3.
            Conhecimento& novo = adicionarConhecimento(lista, b.envioEmLote);
            EXPECT_EQ(&novo, &lista[lista.Count() - 1]) << s.name << ": the new one is last";
            EXPECT_EQ(novo.CTe.ide.nCT, 0) << s.name << ": a fresh document";
            // Stamped after the zero check above, where an element reused from an earlier build
            // would still show its old number.
            novo.CTe.ide.nCT = b.numero;
        }
        std::vector<int> numbers;
        for (const Conhecimento& c : lista) {
            numbers.push_back(c.CTe.ide.nCT);
        }
        EXPECT_EQ(numbers, s.expectedNumbers) << s.name;
    }
}

TEST(AdicionarConhecimento, EarlierDocumentsOfALotStayWhereTheBuilderLeftThem) {
    Conhecimentos lista;
    Conhecimento& first = adicionarConhecimento(lista, true);
    first.CTe.vPrest.Comp.Add().xNome = "Pedagio";
    // Sixty more additions would make a container that moves its elements on growth do so, leaving
    // `first` dangling.
    for (int i = 0; i < 60; ++i) {
        adicionarConhecimento(lista, true);
    }
    EXPECT_EQ(&lista[0], &first);
    EXPECT_EQ(first.CTe.vPrest.Comp[0].xNome, "Pedagio");
}

struct Status {
    int cStat;
    bool confirmado, processado, cancelado;
};

// Confirmado implies Processado in these rows, while Cancelado excludes both; 204, 105 and 0 set
// none of the three.
const Status kStatuses[] = {
    {100, true, true, false},   {150, true, true, false},  {110, false, true, false},
    {301, false, true, false},  {302, false, true, false}, {101, false, false, true},
    {151, false, false, true},  {155, false, false, true}, {204, false, false, false},
    {105, false, false, false}, {0, false, false, false},
};

TEST(Conhecimento, StatusFollowsTheProtocolHeldInTheDocument) {
    for (const Status& s : kStatuses) {
        Conhecimento c;
        c.CTe.procCTe.cStat = s.cStat;
        c.CTe.procCTe.xMotivo = "motivo " + std::to_string(s.cStat);
        EXPECT_EQ(c.cStat(), s.cStat);
        EXPECT_EQ(c.Msg(), "motivo " + std::to_string(s.cStat));
        EXPECT_EQ(c.Confirmado(), s.confirmado) << s.cStat;
        EXPECT_EQ(c.Processado(), s.processado) << s.cStat;
        EXPECT_EQ(c.Cancelado(), s.cancelado) << s.cStat;
    }
}

}  // namespace
}  // namespace cte::model
