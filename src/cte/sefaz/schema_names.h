#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cte::sefaz {

// Messages the schemas exist for.
enum class LayOutCTe {
    LayCTeRecepcao,
    LayCTeRecepcaoOS,
    LayCTeRetRecepcao,
    LayCTeStatusServico,
    LayCTeConsulta,
    LayCTeInutilizacao,
    LayCTeCancelamento,
    LayCTeEvento,
    LayCTeCadastro,
    LayDistDFeInt,
};

// Schema file names in the schema folder: name + "_v" + version with two decimals + ".xsd".
class NomesSchema {
  public:
    explicit NomesSchema(std::filesystem::path pasta);

    const std::filesystem::path& pasta() const { return pasta_; }
    void mudarPasta(std::filesystem::path pasta);  // the listing is taken again

    // The exact file when the folder has it (in any case), else the file of the same schema
    // with the highest version not above `versao`; empty when none fits. A folder without any
    // schema raises DFeException.
    std::string GerarNomeArqSchema(LayOutCTe layout, double versao);
    // By the modal element the CT-e carries: rodo, rodoOS, aereo, aquav, duto, ferrov,
    // multimodal (empty for any other).
    std::string GerarNomeArqSchemaModal(std::string_view elementoModal, double versao) const;
    // By the event type code (110111 cancellation, 110110 correction letter, ...); empty for an
    // unknown type.
    std::string GerarNomeArqSchemaEvento(int tpEvento, double versao) const;

  private:
    std::string caminho(std::string_view nome, double versao) const;

    std::filesystem::path pasta_;
    std::filesystem::path pastaListada_;
    std::vector<std::string> arquivos_;  // listed on first use
    bool listado_ = false;
};

std::string_view NomeSchema(LayOutCTe layout);

}  // namespace cte::sefaz
