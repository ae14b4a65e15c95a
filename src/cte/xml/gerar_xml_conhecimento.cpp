// Writes a document with the component's settings; renames its file when the key changed.
#include "cte/xml/gerar_xml_conhecimento.h"

#include <filesystem>

#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"

namespace cte::xml {

std::string GerarXML(model::Conhecimento& conhecimento, const ConfiguracaoGeracao& configuracao) {
    const std::string idAnterior = conhecimento.CTe.infCTe.Id;
    CTeW escritor(conhecimento.CTe);
    GeradorOpcoes& opcoes = escritor.gerador.Opcoes;
    opcoes.RetirarAcentos = configuracao.RetirarAcentos;
    opcoes.RetirarEspacos = configuracao.RetirarEspacos;
    opcoes.IdentarXML = configuracao.IdentarXML;
    opcoes.FormatoAlerta = configuracao.FormatoAlerta;
    escritor.Opcoes.NormatizarMunicipios = configuracao.NormatizarMunicipios;
    escritor.Opcoes.PathArquivoMunicipios = configuracao.PathArquivoMunicipios;
    escritor.GerarXml();

    conhecimento.XMLOriginal = escritor.gerador.ArquivoFormatoXML;
    conhecimento.Alertas.clear();
    for (const std::string& alerta : escritor.gerador.ListaDeAlertas) {
        if (!conhecimento.Alertas.empty()) {
            conhecimento.Alertas += "\r\n";
        }
        conhecimento.Alertas += alerta;
    }
    if (!conhecimento.NomeArq.empty() && conhecimento.CTe.infCTe.Id != idAnterior) {
        const std::filesystem::path pasta =
            std::filesystem::path(conhecimento.NomeArq).parent_path();
        conhecimento.NomeArq =
            (pasta / (CaracteresDaChave(conhecimento.CTe.infCTe.Id) + "-cte.xml")).string();
    }
    return conhecimento.XMLOriginal;
}

}  // namespace cte::xml
