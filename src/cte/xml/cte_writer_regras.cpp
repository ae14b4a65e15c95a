// Rules the CT-e writer's groups share: addresses, party documents, dates, key checks.
#include <fmt/format.h>

#include "cte/xml/access_key.h"
#include "cte/xml/codigo_municipio.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"

// Rules several groups share: addresses, party documents, registrations, telephones, dates
// with their offset, and the checks of keys, municipalities and states.

namespace cte::xml {

namespace {

constexpr int kBrasil = 1058;
constexpr std::string_view kCnpjExterior = "00000000000000";

bool estrangeiro(int codigoPais) {
    return codigoPais != 0 && codigoPais != kBrasil;
}

std::string numeroAjustado(std::string_view nro, bool ajustar) {
    std::string numero(Aparar(nro));
    if (ajustar && SoDigitos(numero) && !numero.empty() && numero.size() <= 2) {
        numero.insert(0, 3 - numero.size(), '0');
    }
    return numero;
}

}  // namespace

void CTeW::campo(TipoCampo tipo, std::string_view tag, int minimo, int maximo, int ocorrencias,
                 const ValorCampo& valor, std::string_view descricao) {
    std::string id;
    id.reserve(tag.size() + 1);
    id += '#';
    id += tag;
    gerador.wCampo(tipo, id, tag, minimo, maximo, ocorrencias, valor, descricao);
}

bool CTeW::homologacao() const {
    return cte_.ide.tpAmb == model::TipoAmbiente::taHomologacao;
}

void CTeW::alertarOcorrencias(std::string_view tag, std::size_t quantidade, int maximo) {
    if (quantidade > static_cast<std::size_t>(maximo)) {
        gerador.wAlerta(fmt::format("#{}", tag), tag, MsgOcorrenciasMaximo(maximo), tag);
    }
}

void CTeW::conferirMunicipio(std::string_view tag, int codigo) {
    if (!CodigoMunicipioValido(codigo)) {
        gerador.wAlerta(fmt::format("#{}", tag), tag, kMsgConteudoInvalido, "Código do Município");
    }
}

void CTeW::conferirUF(std::string_view tag, std::string_view uf) {
    if (!UFValida(uf)) {
        gerador.wAlerta(fmt::format("#{}", tag), tag, kMsgConteudoInvalido, "Sigla da UF");
    }
}

void CTeW::gerarCampoChave(std::string_view tag, const std::string& caracteres, int ocorrencias,
                           std::string_view descricao) {
    // The digits-only field type would flag the letters the key is allowed to carry.
    campo(SoDigitos(caracteres) ? TipoCampo::tcEsp : TipoCampo::tcStr, tag, 44, 44, ocorrencias,
          caracteres, descricao);
}

void CTeW::gerarChaveReferenciada(std::string_view tag, std::string_view chave,
                                  std::string_view descricao, int ocorrencias) {
    const std::string caracteres = CaracteresDaChave(chave);
    gerarCampoChave(tag, caracteres, ocorrencias, descricao);
    if (!caracteres.empty() && !ConferirChaveAcesso(caracteres)) {
        gerador.wAlerta(fmt::format("#{}", tag), tag, kMsgConteudoInvalido, descricao);
    }
}

void CTeW::gerarDataHora(std::string_view tag, platform::TDateTime data, int ocorrencias,
                         std::string_view descricao) {
    if (versao200_) {
        campo(TipoCampo::tcDatHor, tag, 19, 19, ocorrencias, data, descricao);
        return;
    }
    // A date never set has no moment to place: it is left empty, so a mandatory one is told.
    const bool semData = platform::decodeDateTime(data).year == 1899;
    const std::string texto = semData ? std::string() : DataHoraComFuso(data, cte_.ide.cUF, fuso_);
    campo(TipoCampo::tcStr, tag, 25, 25, ocorrencias, texto, descricao);
}

void CTeW::gerarDocumentoParte(std::string_view documento, int codigoPais) {
    if (estrangeiro(codigoPais)) {
        campo(TipoCampo::tcStr, "CNPJ", 14, 14, 1, kCnpjExterior, "CNPJ");
    } else {
        gerador.wCampoCNPJCPF("#CNPJ", "#CPF", documento);
    }
}

void CTeW::gerarIE(std::string_view ie) {
    const std::string_view inscricao = Aparar(ie);
    if (inscricao == "ISENTO") {
        campo(TipoCampo::tcStr, "IE", 0, 14, 1, inscricao, "Inscrição Estadual");
    } else {
        campo(TipoCampo::tcStr, "IE", 0, 14, 0, SomenteDigitos(inscricao), "Inscrição Estadual");
    }
}

void CTeW::gerarFone(std::string_view fone, bool obrigatorio) {
    campo(TipoCampo::tcStr, "fone", 7, 12, obrigatorio ? 1 : 0, SomenteDigitos(fone), "Telefone");
}

void CTeW::gerarNomeParte(const std::string& nome) {
    campo(TipoCampo::tcStr, "xNome", 2, 60, 1, homologacao() ? std::string(kNomeHomologacao) : nome,
          "Razão Social ou Nome");
}

void CTeW::normatizarMunicipio(model::Endereco& endereco) {
    if (!municipios_) {
        return;
    }
    if (endereco.cMun == 0 && Aparar(endereco.xMun) != "EXTERIOR") {
        if (const auto codigo = municipios_->CodigoPorNome(endereco.UF, endereco.xMun)) {
            endereco.cMun = *codigo;
        }
    }
    if (Aparar(endereco.xMun).empty() && endereco.cMun != kMunicipioExterior) {
        if (const auto nome = municipios_->NomePorCodigo(endereco.UF, endereco.cMun)) {
            endereco.xMun = *nome;
        }
    }
}

void CTeW::gerarCamposEndereco(const model::Endereco& endereco, int maximoLogradouro) {
    campo(TipoCampo::tcStr, "xLgr", 2, maximoLogradouro, 1, endereco.xLgr, "Logradouro");
    campo(TipoCampo::tcStr, "nro", 1, 60, 1, numeroAjustado(endereco.nro, Opcoes.AjustarTagNro),
          "Número");
    campo(TipoCampo::tcStr, "xCpl", 1, 60, 0, endereco.xCpl, "Complemento");
    campo(TipoCampo::tcStr, "xBairro", 2, 60, 1, endereco.xBairro, "Bairro");
    campo(TipoCampo::tcInt, "cMun", 7, 7, 1, endereco.cMun, "Código do Município");
    conferirMunicipio("cMun", endereco.cMun);
    campo(TipoCampo::tcStr, "xMun", 2, 60, 1, endereco.xMun, "Nome do Município");
    campo(TipoCampo::tcInt, "CEP", 8, 8, 0, endereco.CEP, "CEP");
    campo(TipoCampo::tcStr, "UF", 2, 2, 1, endereco.UF, "Sigla da UF");
    conferirUF("UF", endereco.UF);
}

void CTeW::gerarEndereco(std::string_view grupo, const model::Endereco& endereco) {
    model::Endereco escrito = endereco;
    if (estrangeiro(escrito.cPais)) {
        escrito.cMun = kMunicipioExterior;
        escrito.xMun = "EXTERIOR";
        escrito.UF = "EX";
    } else {
        normatizarMunicipio(escrito);
    }
    gerador.wGrupo(grupo);
    gerarCamposEndereco(escrito, 255);
    campo(TipoCampo::tcInt, "cPais", 4, 4, 0, escrito.cPais, "Código do País");
    campo(TipoCampo::tcStr, "xPais", 2, 60, 0, escrito.xPais, "Nome do País");
    gerador.wGrupo(fmt::format("/{}", grupo));
}

}  // namespace cte::xml
