#version 330 core
// Shadow lookups per sample, set when the program is built for a quality
// level: 4 (each a bilinear comparison, 16 depths in all) or 1.
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 4
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
uniform vec4 uTint;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform bool uShadows;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float Sunlit() {
    if (!uShadows) {
        return 1.0;
    }
    vec3 s = vShadow;
    if (s.z >= 1.0) {
        return 1.0;
    }
    s.z -= 0.0005;
#if SHADOW_TAPS == 1
    // The sampler's own bilinear comparison softens the edge by a texel.
    return texture(uShadowMap, s);
#else
    vec2 texel = vec2(1.0 / float(textureSize(uShadowMap, 0).x));
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(s.xy + vec2(-0.75, -0.75) * texel, s.z));
    lit += texture(uShadowMap, vec3(s.xy + vec2(0.75, -0.75) * texel, s.z));
    lit += texture(uShadowMap, vec3(s.xy + vec2(-0.75, 0.75) * texel, s.z));
    lit += texture(uShadowMap, vec3(s.xy + vec2(0.75, 0.75) * texel, s.z));
    return lit * 0.25;
#endif
}

void main() {
    // Every mesh brings its face normals; a vertex without one faces up
    // (a normal from the derivatives would cost every sample its share).
    vec3 n = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec4 base = vColor * uTint;
    // A little wrap-around keeps faces at a grazing angle from going flat.
    float wrapped = max((dot(n, uToLight) + 0.1) / 1.1, 0.0);
    float sky = n.y * 0.5 + 0.5;
    vec3 ambient = uAmbient * mix(0.8, 1.05, sky);
    // Shade keeps a little of the sun, as if bounced off the surroundings.
    vec3 direct = uLightColor * (0.6 * wrapped * mix(0.2, 1.0, Sunlit()));
    vec3 color = base.rgb * (ambient + direct);
    if (uFog) {
        float f = clamp((distance(vWorld, uCamera) - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
}
