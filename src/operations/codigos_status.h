#pragma once

// The authority's answers to one CT-e that the send operations act on.
namespace operations {

inline constexpr int kAutorizado = 100;
inline constexpr int kDuplicidade = 204;  // the authority already holds this key
// The authority holds the number under another key.
inline constexpr int kDuplicidadeChaveDiferente = 539;

}  // namespace operations
