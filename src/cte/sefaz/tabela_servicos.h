#pragma once

#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/schema_names.h"

#include <string>
#include <string_view>
#include <vector>

namespace cte::sefaz {

// Service keys of the endpoint table (a key is the service + "_" + version, "CTeRecepcao_3.00").
// Layout 4.00 has no lot, receipt or voiding service; its CT-e goes to CTeRecepcaoSinc.
namespace servico {
inline constexpr std::string_view CTeRecepcao = "CTeRecepcao";
inline constexpr std::string_view CTeRecepcaoSinc = "CTeRecepcaoSinc";
inline constexpr std::string_view CTeRetRecepcao = "CTeRetRecepcao";
inline constexpr std::string_view CTeInutilizacao = "CTeInutilizacao";
inline constexpr std::string_view CTeConsultaProtocolo = "CTeConsultaProtocolo";
inline constexpr std::string_view CTeStatusServico = "CTeStatusServico";
inline constexpr std::string_view CTeConsultaCadastro = "CTeConsultaCadastro";
inline constexpr std::string_view RecepcaoEvento = "RecepcaoEvento";
inline constexpr std::string_view RecepcaoEventoAN = "RecepcaoEventoAN";
inline constexpr std::string_view CTeRecepcaoOS = "CTeRecepcaoOS";
inline constexpr std::string_view CTeDistribuicaoDFe = "CTeDistribuicaoDFe";
}  // namespace servico

struct ServicoLocalizado {
    std::string URL;
    double Versao = 0;                // the data version of the request
    std::string VersaoDados() const;  // "3.00"
};

// The authoriser whose section serves the configuration: the state, or the contingency
// authoriser of the emission form. EPEC takes only its event to the contingency authoriser
// (SVC-RS for PE, SP, MS and MT, SVC-SP otherwise); the CT-e it declares is the state's.
std::string AutorizadorDoServico(const ConfiguracoesCTe& conf, std::string_view nomeServico);

// The endpoint table: INI sections model_authoriser_environment ("CTe_SP_H") whose keys are
// service_version; a section may name another in `Usar` for what it lacks.
class TabelaServicos {
  public:
    // `nome` names the table in messages. Bytes that are not UTF-8 are read as Windows-1252.
    TabelaServicos(std::string_view textoIni, std::string nome);

    // The file IniServicos when it exists, otherwise the table built into the program.
    // Throws DFeException naming the file when it exists but cannot be read.
    static TabelaServicos Carregar(const ConfiguracoesCTe& conf);
    static std::string_view TabelaEmbutida();

    const std::string& nome() const { return nome_; }

    // URL and data version of a service for the configured model, version, emission form,
    // state and environment. Throws DFeException with the table's messages (empty model or
    // state, a section missing, no URL, circular delegation). Below 4.00 a section's key of
    // a lower version (or without one) serves; 4.00 takes only its own key.
    ServicoLocalizado LerServicoDeParams(const ConfiguracoesCTe& conf,
                                         std::string_view servico) const;
    // The same; then a schema file for `layout` in the schema folder, of the highest version
    // not above the requested one, gives the data version.
    ServicoLocalizado LerServicoDeParams(const ConfiguracoesCTe& conf, std::string_view servico,
                                         NomesSchema& schemas, LayOutCTe layout) const;

  private:
    struct Chave {
        std::string nome;
        std::string valor;
    };
    struct Secao {
        std::string nome;
        std::vector<Chave> chaves;
    };

    const Secao* secao(std::string_view nome) const;
    static const Chave* chave(const Secao& secao, std::string_view nome);
    ServicoLocalizado lerNaSecao(const Secao* secao, std::string_view servico,
                                 int versaoPedida) const;

    std::string nome_;
    std::vector<Secao> secoes_;
};

}  // namespace cte::sefaz
