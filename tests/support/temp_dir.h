#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class PastaTemporaria {
  public:
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "qvcte-XXXXXX").string();
        caminho_ = ::mkdtemp(modelo.data());
    }
    ~PastaTemporaria() {
        std::error_code ignorado;
        std::filesystem::remove_all(caminho_, ignorado);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::string str() const { return caminho_.string(); }

  private:
    std::filesystem::path caminho_;
};

inline std::string lerArquivo(const std::filesystem::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    return conteudo.str();
}

inline void gravarArquivo(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

}  // namespace testing_support
