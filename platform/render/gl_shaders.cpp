#include "platform/render/gl_shaders.h"

namespace gs::gl::shaders {

// Per-instance model matrix (attributes 3..6) and tint (7); normals use the inverse scale, which
// is exact for rotation-and-scale matrices and costs no matrix inverse per vertex. The sun,
// ambient light and fog are worked out per vertex (light is exact for flat faces under a
// directional light; the mesh cache cuts long faces so that the fog stays close), so without
// shadows a pixel only takes its interpolated colour: on a CPU rasteriser a per-pixel world
// position and fog cost more than the rest of the frame's shading. With shadows the fog is folded
// into the ambient and sun terms (mix(a + s * v, fog, f) = a * (1 - f) + fog * f + s * (1 - f) * v).
// The shadow test is compiled in or out (SHADOWS): a branch on a uniform still costs llvmpipe the
// texture reads. Fog is x / (1 + x) with x = (distance * density)^2.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
#ifdef SHADOWS
out vec3 vAmbient;
out vec3 vSun;
out vec4 vShadow;
#else
out vec3 vLight;
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  vec3 invScale2 = vec3(1.0 / dot(m[0], m[0]), 1.0 / dot(m[1], m[1]), 1.0 / dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal * invScale2));
  vec3 albedo = aColor.rgb * aTint.rgb;
  vec3 ambient = albedo * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 sun = albedo * uLightColor * max(dot(n, -uLightDirection), 0.0);
  vec3 d = world.xyz - uCameraPosition;
  float x = dot(d, d) * uFogDensity * uFogDensity;
  float fog = x / (1.0 + x);
#ifdef SHADOWS
  vAmbient = mix(ambient, uFogColor, fog);
  vSun = sun * (1.0 - fog);
  vShadow = uShadowMatrix * world;
#else
  vLight = mix(ambient + sun, uFogColor, fog);
#endif
  gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(
#ifdef SHADOWS
in vec3 vAmbient;
in vec3 vSun;
in vec4 vShadow;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
#else
in vec3 vLight;
#endif
layout(location = 0) out vec4 fragColor;
#ifdef SHADOWS
float lightVisible() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  p.z -= 0.0008;
#if SHADOW_TAPS == 4
  float s = texture(uShadowMap, p + vec3(-0.5, -0.5, 0.0) * vec3(uShadowTexel, 0.0));
  s += texture(uShadowMap, p + vec3(0.5, -0.5, 0.0) * vec3(uShadowTexel, 0.0));
  s += texture(uShadowMap, p + vec3(-0.5, 0.5, 0.0) * vec3(uShadowTexel, 0.0));
  s += texture(uShadowMap, p + vec3(0.5, 0.5, 0.0) * vec3(uShadowTexel, 0.0));
  return s * 0.25;
#else
  return texture(uShadowMap, p);  // the sampler's linear filter still blends 2x2 texels
#endif
}
#endif
void main() {
#ifdef SHADOWS
  fragColor = vec4(vAmbient + vSun * (1.0 - uShadowStrength * (1.0 - lightVisible())), 1.0);
#else
  fragColor = vec4(vLight, 1.0);
#endif
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

const char* const kDepthFragment = R"(
void main() {}
)";

const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kUnlitFragment = R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 d = vWorld - uCameraPosition;
  float x = dot(d, d) * uFogDensity * uFogDensity;
  fragColor = vec4(mix(vColor.rgb, uFogColor, x / (1.0 + x)), vColor.a);
}
)";

// Cells of a screen grid at the far plane (aScreen: normalised device coordinates); drawn after
// the opaque scene so only the pixels nothing covers take its colour.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aScreen;
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = aScreen;
  vec4 nearP = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vec4 farP = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vDirection = farP.xyz / farP.w - nearP.xyz / nearP.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
// sin(x) to within 0.1 %: a parabola per half period, refined once. A CPU rasteriser's sin()
// reduces the range and runs a long polynomial on every sky pixel; the clouds take five.
float wave(float x) {
  float f = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;  // x / 2pi, to [-1, 1) with sin(pi f) = sin(x)
  float y = 4.0 * f * (1.0 - abs(f));
  return -(0.225 * (y * abs(y) - y) + y);
}
void main() {
  vec3 d = normalize(vDirection);
  vec3 c = d.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(d.y, 0.6)) : mix(uSkyHorizon, uSkyGround, min(-d.y * 8.0, 1.0));
  // Fair-weather clouds on a plane overhead: a few sines, cheaper per pixel than a noise texture.
  if (d.y > 0.015) {
    vec2 uv = d.xz / (d.y + 0.12) * 0.8;
    float n = wave(uv.x * 1.7 + wave(uv.y * 1.3) * 1.4) + wave(uv.y * 2.3 + wave(uv.x * 1.1) * 1.5) +
              0.5 * wave((uv.x - uv.y) * 4.3);
    float cloud = clamp((n - 0.75) * 0.9, 0.0, 1.0) * min(d.y * 5.0, 1.0);
    c = mix(c, vec3(0.97, 0.97, 0.95) - 0.12 * cloud, cloud * 0.8);
  }
  // The sun's disc (s^600) and glow (s^12), by squaring: a CPU rasteriser pays for each pow() on
  // every sky pixel. Further than 45 degrees from the sun the glow is under half a colour step,
  // so most of the sky skips it.
  float s1 = max(dot(d, -uSunDirection), 0.0);
  if (s1 > 0.7) {
    float s4 = s1 * s1;
    s4 *= s4;
    float s8 = s4 * s4, s16 = s8 * s8;
    float s64 = s16 * s16;
    s64 *= s64;
    float s512 = s64 * s64;
    s512 *= s512;
    s512 *= s512;
    c += uSunColor * (s512 * s64 * s16 * s8 * 0.8 + s8 * s4 * 0.12);
  }
  fragColor = vec4(c, 1.0);
}
)";

// Drops come from a hash of their index; their ground positions wrap around the camera in world
// space, so they stay put while the camera moves through them.
const char* const kRainVertex = R"(
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform float uTime;
uniform float uRadius;
uniform float uHeight;
uniform float uSpeed;
uniform float uLength;
uniform vec3 uFall;
out float vAlpha;
float hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
  float drop = float(gl_VertexID / 2);
  float tip = float(gl_VertexID - (gl_VertexID / 2) * 2);
  vec2 seed = vec2(hash(drop * 1.37 + 0.11), hash(drop * 2.71 + 0.73)) * 2.0 * uRadius;
  vec2 xz = uCenter.xz + mod(seed - uCenter.xz, 2.0 * uRadius) - uRadius;
  float fall = uTime * uSpeed * (0.85 + 0.3 * hash(drop * 5.31)) + hash(drop * 3.17) * uHeight;
  float y = uCenter.y + uHeight * 0.6 - mod(fall, uHeight);
  vec3 p = vec3(xz.x, y, xz.y) - uFall * (tip * uLength);
  vAlpha = 0.35 + 0.65 * (1.0 - tip);
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* const kRainFragment = R"(
in float vAlpha;
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb, uColor.a * vAlpha); }
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The UI's parts in their plain colour: what the texture would give where every texel the
// filter reaches is opaque white, without the texture read.
const char* const kUiPlainFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace gs::gl::shaders
