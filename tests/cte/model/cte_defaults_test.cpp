// A fresh CT-e document has every field at its default, none left uninitialised.
#include "cte/model/cte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace cte::model {
namespace {

// A document default-initialised over a buffer full of garbage: a field that the model forgot
// to initialise shows the garbage instead of its default.
class FreshDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        // Filled before construction. Four untouched bytes read as 0xA5A5A5A5, which no check
        // below could mistake for a default of 0.
        std::memset(buffer_, 0xA5, sizeof buffer_);
        // There are no parentheses after CTe on purpose: plain default-initialisation leaves a
        // member without an initialiser as it was, whereas CTe() could zero the storage first and
        // hide the omission.
        document_ = new (buffer_) CTe;
    }
    // Placement new has no matching delete, so the destructor runs by hand and the storage goes
    // with the fixture.
    void TearDown() override { std::destroy_at(document_); }

    const CTe& document() const { return *document_; }

  private:
    // An unsigned char array alone promises no suitable alignment, hence alignas. GoogleTest
    // builds a new fixture for each test, so the storage is not shared between tests.
    alignas(CTe) unsigned char buffer_[sizeof(CTe)];
    // Points into buffer_ and is usable from SetUp to TearDown; it must never be passed to delete.
    CTe* document_ = nullptr;
};

struct Default {
    // Goes into the failure message. A row that joins several fields with && tells which group
    // failed, not which field.
    const char* field;
    std::function<bool(const CTe&)> holds;
};

// One predicate per row lets enumerations, numbers, amounts and collections share a table.
// Comparing versao with == is exact, since 3.00 has an exact binary form.
const Default kDefaults[] = {
    // The two flags that start at "no" although "yes" is the first member.
    {"ide.indGlobalizado", [](const CTe& c) { return c.ide.indGlobalizado == Indicador::tiNao; }},
    {"infCteSub.indAlteraToma",
     [](const CTe& c) { return c.infCTeNorm.infCteSub.indAlteraToma == Indicador::tiNao; }},
    {"infCTe.versao", [](const CTe& c) { return c.infCTe.versao == 3.00; }},
    // First members, whatever their layout code.
    {"ide.tpEmis", [](const CTe& c) { return c.ide.tpEmis == TipoEmissao::teNormal; }},
    {"ide.tpAmb", [](const CTe& c) { return c.ide.tpAmb == TipoAmbiente::taProducao; }},
    {"ide.indIEToma", [](const CTe& c) { return c.ide.indIEToma == IndIEDest::inContribuinte; }},
    {"ide.modal", [](const CTe& c) { return c.ide.modal == Modal::mdRodoviario; }},
    {"ide.retira", [](const CTe& c) { return c.ide.retira == Retira::rtSim; }},
    {"ide.toma03.Toma", [](const CTe& c) { return c.ide.toma03.Toma == Tomador::tmRemetente; }},
    {"imp.ICMS.SituTrib", [](const CTe& c) { return c.imp.ICMS.SituTrib == CSTIcms::cst00; }},
    {"multimodal.indNegociavel",
     [](const CTe& c) { return c.infCTeNorm.multimodal.indNegociavel == Indicador::tiSim; }},
    {"veic tpProp of a new vehicle",
     [](const CTe&) {
         // The document's own veic collection starts empty, so a vehicle has to be added somewhere
         // before its tpProp can be read.
         Collection<VeicCollectionItem> veic;
         return veic.Add().tpProp == TipoPropriedade::tpProprio;
     }},
    // Numbers, dates and amounts in every area of the document.
    {"ide numbers and dates",
     [](const CTe& c) {
         // Dates are compared with 0 like the codes: an unset date reads as 0, not as the current
         // time.
         return c.ide.cUF == 0 && c.ide.cCT == 0 && c.ide.nCT == 0 && c.ide.cDV == 0 &&
                c.ide.dhEmi == 0 && c.ide.dhCont == 0 && c.ide.cMunFim == 0;
     }},
    {"addresses",
     [](const CTe& c) {
         return c.emit.enderEmit.cMun == 0 && c.emit.enderEmit.CEP == 0 &&
                c.dest.enderDest.cPais == 0 && c.rem.locColeta.cMun == 0 &&
                c.ide.toma4.enderToma.CEP == 0;
     }},
    {"values and taxes",
     [](const CTe& c) {
         // A default Currency is zero, so the amounts are compared with that, while indSN is a
         // plain number compared with 0.
         return c.vPrest.vTPrest == Currency() && c.imp.vTotTrib == Currency() &&
                c.imp.ICMS.ICMS90.vCred == Currency() && c.imp.ICMS.ICMSSN.indSN == 0 &&
                c.imp.ICMSUFFim.vICMSUFIni == Currency() && c.imp.infTribFed.vCSLL == Currency();
     }},
    {"delivery forecast",
     [](const CTe& c) {
         return c.compl_.Entrega.TipoData == TipoDataPeriodo::tdSemData &&
                c.compl_.Entrega.comData.dProg == 0 && c.compl_.Entrega.noInter.hFim == 0;
     }},
    {"normal part",
     [](const CTe& c) {
         const InfCTeNorm& n = c.infCTeNorm;
         return n.infCarga.vCarga == Currency() && n.rodo.dPrev == 0 &&
                n.rodo.lota == Lotacao::ltNao && n.duto.vTar == 0 && n.aereo.dPrevAereo == 0 &&
                n.cobr.fat.vLiq == Currency() && n.infServico.qCarga == Currency() &&
                n.infCteSub.tomaICMS.refNF.dEmi == 0 && n.ferrov.trafMut.ferroEnv.Count() == 0;
     }},
    {"protocol and annulment",
     [](const CTe& c) {
         return c.procCTe.cStat == 0 && c.procCTe.dhRecbto == 0 && c.infCteAnu.dEmi == 0 &&
                c.infRespTec.idCSRT == 0 && c.procCTe.nProt.empty();
     }},
    {"collections start empty",
     [](const CTe& c) {
         return c.autXML.Count() == 0 && c.vPrest.Comp.Count() == 0 &&
                c.compl_.ObsCont.Count() == 0 && c.infCTeNorm.infDoc.infNF.Count() == 0 &&
                c.infCTeNorm.rodo.veic.Count() == 0 && c.ide.infPercurso.Count() == 0;
     }},
};

TEST_F(FreshDocument, EveryFieldStartsAtItsDefault) {
    // EXPECT rather than ASSERT, so one run reports each row that fails instead of stopping at the
    // first.
    for (const Default& d : kDefaults) {
        EXPECT_TRUE(d.holds(document())) << d.field;
    }
}

}  // namespace
}  // namespace cte::model
