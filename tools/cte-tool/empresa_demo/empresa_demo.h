#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "cte-tool/empresa_demo/linha.h"
#include "db/tables.h"

// The demo company: a road carrier in Campinas with its parties, vehicles and bills of lading,
// the same rows for every back-end.
//
// Bills of lading (SICRTC, series "001"), one per variant the builders handle:
//   000101  normal; paper invoice (model 01) plus a producer's invoice (model 04) in SICTENF;
//           one truck; taker: the sender
//   000102  normal; NF-e (model 55) plus another NF-e in SICTENF; three instalments
//           (SIESTCPG 002, SIFATURA type 9, NFFAT)
//   000103  normal; other document (model 99); delivery forecast with a date; reduced base
//           (CST 20); recipient a person with CPF and no state registration
//   000104  complement of 000110 (SITUAC_CTE "T", CTE_REF)
//   000105  FS-DA contingency (CTE_CONTIG "S", TIPO_EMIS 5); a shipper
//   000106  subcontracting (TIPOSERV 1): previous CT-e by key, its issuer in EMIDOCANT; the
//           contracting carrier as the other taker
//   000107  redispatch (TIPOSERV 2): previous paper document (DOCANT_*); a receiver. A paper
//           CTRC is no longer accepted by the 3.00 layout, so the build stops with a message
//   000108  model 67 (passenger charter, TPSERV 6): CEP_ORIG/CEP_DEST in two states, a bus
//           whose carrier row has TAF and state registration, federal retentions
//   000109  export: a foreign recipient company (CNPJ of zeros, CEP 99999-999, country 0639
//           ARGENTINA); export CFOP, CST 41
//   000110  already authorised: SITUAC_CTE "A", access key, its SICTEREG row, and a queued
//           CTEENV mail
//   000111  full load with a truck and three trailers (PLACAC/2/3), contract and DT numbers,
//           collection and delivery points, the other taker
//   000112  faulty: no ICMS tax situation (CST_ICMS empty)
//   000113  faulty: NF-e key of 43 characters
//   000114  faulty: subcontracting whose previous issuer has no state registration
// Scaled runs add normal bills in series "002" onwards and parties after code 000012.
namespace demo {

class EmpresaDemo {
  public:
    // `linhas` asks for that many SICRTC rows and a tenth as many CLIENTES rows; the fixed
    // rows above are always there, so smaller numbers add nothing.
    explicit EmpresaDemo(std::size_t linhas = 0);

    std::size_t quantidade(const TabelaHost& tabela) const;
    // Every row of the table in order. The row handed over may be reused for the next one.
    void percorre(const TabelaHost& tabela, const std::function<void(const Linha&)>& recebe) const;

  private:
    void percorreConhecimentosGerados(const TabelaHost& tabela,
                                      const std::function<void(const Linha&)>& recebe) const;
    void percorreClientesGerados(const TabelaHost& tabela,
                                 const std::function<void(const Linha&)>& recebe) const;

    std::map<std::string_view, std::vector<Linha>> fixas_;
    std::size_t conhecimentos_ = 0;
    std::size_t clientes_ = 0;
};

}  // namespace demo
