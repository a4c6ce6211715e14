/*
 * Declares the shader bodies as constant pointers to constant text; the renderer pairs a vertex
 * body with a fragment body for each program it builds, and the lit pair serves two of them.
 */
#pragma once
// Shader bodies (the version line is added by gl::Program).
namespace gs::gl::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kRainVertex;
extern const char* const kRainFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiPlainFragment;

}  // namespace gs::gl::shaders
