// The API client: host detection, backend URLs and the one request function every call uses.
export { detectPlatform, isDesktop, isMobile, isWeb, isNativePlatform } from './platform';
export type { Platform } from './platform';
export { apiBaseUrl, publicPageUrl, resolveApiUrl } from './url';
export { apiFetch } from './fetch';
export type { ApiRequestInit } from './options';
export { downloadFile } from './download';
export { notifyDesktop } from './notify';
export { sendJson, failureText } from './json';
export type { Reply, JsonResult } from './json';
