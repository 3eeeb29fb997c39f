// The sign-in page is also written out as a document at build time. The desktop client opens
// it directly when it holds no session, so the form is drawn and takes input while the
// application's code is still loading; that code then takes the drawn form over.
export const ssr = true;
export const prerender = true;
