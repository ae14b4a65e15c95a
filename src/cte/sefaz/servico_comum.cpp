// Helpers every service answer needs: element cuts, environment codes, answer headers.
#include "cte/sefaz/servico_comum.h"

namespace cte::sefaz {
namespace {

constexpr auto npos = std::string_view::npos;

bool fimDeNome(std::string_view texto, std::size_t pos) {
    if (pos >= texto.size()) {
        return false;
    }
    const char c = texto[pos];
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the opening tag of the element named exactly `tag` starts, from `desde`.
std::size_t abertura(std::string_view texto, std::string_view tag, std::size_t desde) {
    const std::string procurado = "<" + std::string(tag);
    for (std::size_t pos = texto.find(procurado, desde); pos != npos;
         pos = texto.find(procurado, pos + 1)) {
        if (fimDeNome(texto, pos + procurado.size())) {
            return pos;
        }
    }
    return npos;
}

struct Posicao {
    std::size_t inicio = npos;    // '<' of the opening tag
    std::size_t conteudo = npos;  // after the opening tag
    std::size_t fechamento = npos;
    std::size_t fim = npos;  // after the closing tag
};

Posicao localizar(std::string_view texto, std::string_view tag, int ocorrencia) {
    Posicao achado;
    std::size_t desde = 0;
    for (int i = 0; i < ocorrencia; ++i) {
        achado.inicio = abertura(texto, tag, desde);
        if (achado.inicio == npos) {
            return {};
        }
        desde = achado.inicio + 1;
    }
    const std::size_t fimAbertura = texto.find('>', achado.inicio);
    if (fimAbertura == npos) {
        return {};
    }
    achado.conteudo = fimAbertura + 1;
    if (texto[fimAbertura - 1] == '/') {  // <tag/>
        achado.fechamento = achado.conteudo;
        achado.fim = achado.conteudo;
        return achado;
    }
    const std::string fecha = "</" + std::string(tag) + ">";
    achado.fechamento = texto.find(fecha, achado.conteudo);
    if (achado.fechamento == npos) {
        return {};
    }
    achado.fim = achado.fechamento + fecha.size();
    return achado;
}

}  // namespace

std::string TrechoElemento(std::string_view texto, std::string_view tag, int ocorrencia) {
    const Posicao achado = localizar(texto, tag, ocorrencia);
    if (achado.inicio == npos) {
        return {};
    }
    return std::string(texto.substr(achado.inicio, achado.fim - achado.inicio));
}

std::string ConteudoElemento(std::string_view texto, std::string_view tag) {
    const Posicao achado = localizar(texto, tag, 1);
    if (achado.inicio == npos) {
        return {};
    }
    return std::string(texto.substr(achado.conteudo, achado.fechamento - achado.conteudo));
}

std::string_view SemDeclaracao(std::string_view texto) {
    const std::size_t inicio = texto.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (inicio == npos || texto.substr(inicio, 5) != "<?xml") {
        return texto;
    }
    const std::size_t fim = texto.find("?>", inicio);
    if (fim == npos) {
        return texto;
    }
    texto.remove_prefix(fim + 2);
    const std::size_t resto = texto.find_first_not_of(" \t\r\n");
    return resto == npos ? std::string_view{} : texto.substr(resto);
}

std::string DataHoraResumo(platform::TDateTime valor) {
    return valor == 0 ? std::string() : platform::formatDateTime("dd/mm/yyyy hh:nn:ss", valor);
}

std::string CodigoAmbiente(model::TipoAmbiente ambiente) {
    return std::string(model::enumToCode(ambiente));
}

model::TipoAmbiente AmbienteDoCodigo(std::string_view codigo) {
    return model::enumFromCode<model::TipoAmbiente>(codigo);
}

}  // namespace cte::sefaz
