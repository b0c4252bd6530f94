// One screen-facing quad per sphere, just large enough to hold its outline
// seen from the eye; the fragment shader finds the exact surface.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iCenter;
layout(location = 2) in vec3 iScale;
layout(location = 3) in vec4 iAmbient;
layout(location = 4) in vec3 iDiffuse;
layout(location = 5) in vec4 iSpecular;  // rgb, shininess

uniform mat4 uModelView;
uniform mat4 uProjection;

out vec3 vEyePos;
flat out vec3 vCenter;
flat out float vRadius;
flat out vec3 vAmbient;
flat out vec3 vDiffuse;
flat out vec4 vSpecular;

void main() {
    vec3 c = (uModelView * vec4(iCenter, 1.0)).xyz;
    float r = 0.5 * iScale.x;
    float d = length(c);
    vec3 v = c / max(d, 1e-6);
    vec3 up = abs(v.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u1 = normalize(cross(v, up));
    vec3 u2 = cross(u1, v);
    // Radius of the outline's cone where it crosses the centre's plane.
    float h = d > r * 1.0001 ? r * d / sqrt(d * d - r * r) : 0.0;
    vec3 p = c + (u1 * aCorner.x + u2 * aCorner.y) * h;
    vEyePos = p;
    vCenter = c;
    vRadius = r;
    vAmbient = iAmbient.rgb;
    vDiffuse = iDiffuse;
    vSpecular = iSpecular;
    gl_Position = uProjection * vec4(p, 1.0);
}
