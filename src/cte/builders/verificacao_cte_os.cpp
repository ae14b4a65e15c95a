// Checks a CT-e OS bill before the run: route states, TAF and state registrations.
#include "cte/builders/verificacao_cte_os.h"

#include "records/consultas_conhecimento.h"

namespace cte::builders {

namespace {

std::string aparado(const std::string& texto) {
    const auto inicio = texto.find_first_not_of(' ');
    if (inicio == std::string::npos) {
        return {};
    }
    return texto.substr(inicio, texto.find_last_not_of(' ') - inicio + 1);
}

// The state of a postal code's first five characters, or the message saying it is unknown.
std::string estadoDoCep(db::Backend& banco, const std::string& cep, const char* qual,
                        std::vector<std::string>& avisos) {
    const std::string prefixo = cep.substr(0, 5);
    const records::LinhaConsulta linha = records::municipioPorCep(banco, prefixo);
    if (linha.encontrado) {
        return linha.linha->text("ESTADO");
    }
    avisos.push_back(std::string("Não foi possível localizar o cep de ") + qual + " (" + prefixo +
                     ") na tabela de cep's .");
    return {};
}

std::string aviso(const char* pedido, const char* onde, const char* exigencia) {
    return std::string(pedido) + "\r\n \r\n" + onde + "\r\n\r\n" + exigencia;
}

constexpr const char* kDadosEmpresa = "Dados da Empresa > Aba Diversos (F8) > Configurações CTRC";
constexpr const char* kObrigatorio = "Campo obrigatório para emissão do CTe OS.";

// Lengths in characters: the registration numbers are digits, but a UTF-8 byte count would
// take an accented letter for two.
std::size_t caracteres(const std::string& texto) {
    std::size_t total = 0;
    for (const char c : texto) {
        total += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return total;
}

void verificaEmpresa(const DadosEmpresa& empresa, std::vector<std::string>& avisos) {
    const std::string taf = aparado(empresa.TAF_EMP);
    const std::string registro = aparado(empresa.NREST_EMP);
    if (taf.empty() && registro.empty()) {
        avisos.push_back(aviso("Favor informar o TAF ou Número do registro estadual da empresa.",
                               kDadosEmpresa, kObrigatorio));
    }
    if (!registro.empty() && caracteres(registro) < 25) {
        avisos.push_back(aviso("Favor verificar se o registro estadual da empresa esta correto.",
                               kDadosEmpresa, "Campo obrigatório, deve ter 25 caracteres."));
    }
}

void verificaTransportador(const db::ResultSet& conhecimento, std::vector<std::string>& avisos) {
    const std::string taf = aparado(conhecimento.text("TAF_TRA"));
    const std::string registro = aparado(conhecimento.text("NREST_TRA"));
    if (taf.empty() && registro.empty()) {
        avisos.push_back(aviso(
            "Favor informar o TAF ou Número do registro estadual do Transportador.",
            "Cadastro Transportador > Aba Complemento (F5) > Campo: No TAF ou Número do registro "
            "estadual. ",
            kObrigatorio));
    }
    if (!taf.empty() && caracteres(taf) < 12) {
        avisos.push_back(aviso("Favor verificar se a TAF do Transportador esta correta.",
                               "Cadastro Transportador > Aba Complemento (F5) > Campo: No TAF. ",
                               "Campo obrigatório, deve ter 12 caracteres."));
    }
    if (!registro.empty() && caracteres(registro) < 25) {
        avisos.push_back(aviso(
            "Favor verificar se o registro estadual do Transportador esta correto.",
            "Cadastro Transportador > Aba Complemento (F5) > Campo: Número do registro estadual. ",
            "Campo obrigatório, deve ter 25 caracteres."));
    }
}

}  // namespace

VerificacaoCTeOS verificaCTeOS(db::Backend& banco, const DadosEmpresa& empresa,
                               const db::ResultSet& conhecimento, const RegistroTempo& tempo) {
    VerificacaoCTeOS verificacao;
    if (tempo) {
        tempo("Início: Verifica SICEP cep de origem e destino");
    }
    PercursoCTeOS& percurso = verificacao.percurso;
    percurso.UFOrigem =
        estadoDoCep(banco, conhecimento.text("CEP_ORIG"), "origem", verificacao.avisos);
    percurso.UFDestino =
        estadoDoCep(banco, conhecimento.text("CEP_DEST"), "destino", verificacao.avisos);
    percurso.Interestadual = percurso.UFOrigem != percurso.UFDestino;
    if (tempo) {
        tempo("Fim: Verifica SICEP cep de origem e destino");
    }
    verificaEmpresa(empresa, verificacao.avisos);
    verificaTransportador(conhecimento, verificacao.avisos);
    return verificacao;
}

}  // namespace cte::builders
