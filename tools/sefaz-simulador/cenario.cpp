// The scenario a test sets in cenario.ini, read again at every request.
#include "cenario.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace simulador {

namespace {

std::optional<int> inteiro(const std::string& texto) {
    int valor = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

}  // namespace

Cenario Cenario::Ler(const std::filesystem::path& pasta) {
    Cenario cenario;
    auto arquivo = pasta / "cenario.ini";
    if (!std::filesystem::exists(arquivo))
        return cenario;
    cenario.ini_ = std::make_shared<const platform::IniFile>(arquivo.string());
    std::ostringstream texto;
    texto << std::ifstream(arquivo, std::ios::binary).rdbuf();
    cenario.texto_ = texto.str();
    cenario.respostas105 = inteiro(cenario.ler("Cenario", "Recibo105")).value_or(0);
    cenario.tempoMedio = inteiro(cenario.ler("Cenario", "TempoMedio")).value_or(1);
    return cenario;
}

std::string Cenario::ler(const char* secao, const std::string& chave) const {
    return ini_ && !chave.empty() ? ini_->readString(secao, chave) : std::string();
}

ModoResposta Cenario::Modo(const std::string& servico, int pedido) const {
    std::string modo = ler("Cenario", servico);
    if (modo.empty())
        modo = ler("Cenario", "*");
    // "modo:N": only the Nth request behaves so, the others are answered.
    if (const auto doisPontos = modo.rfind(':'); doisPontos != std::string::npos) {
        if (inteiro(modo.substr(doisPontos + 1)) != pedido)
            return ModoResposta::Normal;
        modo.erase(doisPontos);
    }
    if (modo == "sem-resposta")
        return ModoResposta::SemResposta;
    if (modo == "processa-sem-resposta")
        return ModoResposta::ProcessaSemResposta;
    if (modo == "http-500")
        return ModoResposta::Http500;
    if (modo == "corpo-malformado")
        return ModoResposta::CorpoMalformado;
    return ModoResposta::Normal;
}

std::optional<int> Cenario::Rejeicao(const std::string& chave) const {
    return inteiro(ler("Rejeicoes", chave));
}

std::optional<int> Cenario::RejeicaoEvento(const std::string& chave) const {
    return inteiro(ler("RejeicoesEvento", chave));
}

int ContagemPedidos::Contar(const Cenario& cenario, const std::string& servico) {
    const std::lock_guard guarda(trava_);
    if (cenario.texto() != cenario_) {
        cenario_ = cenario.texto();
        pedidos_.clear();
    }
    return ++pedidos_[servico];
}

}  // namespace simulador
