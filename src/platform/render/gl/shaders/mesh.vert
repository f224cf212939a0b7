#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform mat4 uLightViewProjection;
uniform float uShadowTexel;  // one shadow texel in world units
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;  // where the shadow map is read, in its texture space
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 normal = uNormalMatrix * aNormal;
    vWorld = world.xyz;
    vNormal = normal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
    // Pushing the lookup off the surface along its normal removes acne
    // without detaching the shadows from their casters. Faces are flat (each
    // has its own vertices and normal) and the light's projection is
    // orthographic, so this is exact at every point of the face and need not
    // be worked out per sample.
    vec3 n = dot(normal, normal) > 1e-8 ? normalize(normal) : vec3(0.0);
    float facing = max(dot(n, uToLight), 0.0);
    vec3 offset = n * uShadowTexel * (1.0 + 1.5 * (1.0 - facing));
    vShadow = (uLightViewProjection * vec4(vWorld + offset, 1.0)).xyz * 0.5 + 0.5;
}
