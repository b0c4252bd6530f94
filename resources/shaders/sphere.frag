in vec3 vEyePos;
flat in vec3 vCenter;
flat in float vRadius;
flat in vec3 vAmbient;
flat in vec3 vDiffuse;
flat in vec4 vSpecular;

uniform mat4 uProjection;

out vec4 fragColor;

void main() {
    vec3 dir = normalize(vEyePos);
    float b = dot(dir, vCenter);
    float disc = b * b - (dot(vCenter, vCenter) - vRadius * vRadius);
    if (disc < 0.0)
        discard;
    float t = b - sqrt(disc);
    if (t <= 0.0)
        discard;
    vec3 hit = dir * t;
    vec3 n = (hit - vCenter) / vRadius;
    vec4 clip = uProjection * vec4(hit, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
    fragColor = vec4(Shade(n, hit, vAmbient, vDiffuse, vSpecular.rgb, vSpecular.a), 1.0);
}
